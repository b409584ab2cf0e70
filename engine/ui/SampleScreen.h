#pragma once
// The interface sample: a tap counter, a title, a card with stars, a progress bar and a timer ring,
// and three buttons, all authored in content/ui/Sample.json with its sprites, fonts, texts and
// button calls: PLAY counts a tap, advances the progress by a tenth, winds the timer ring back an
// eighth and pops; BOOST toggles its own idle pulse and shine; RESET clears the count, the progress
// and the ring. No code wires it: the record below only finds the pieces by name for the app's
// report and for tests. Shown by `discrail --ui-sample`.
#include <string>

#include "engine/core/World.h"

namespace Engine::UI {

class Button;
class Canvas;
class Counter;
class Image;
class Progressor;
class Text;
class View;

struct SampleScreen {
    Canvas* canvas = nullptr;
    View* panel = nullptr;
    Text* title = nullptr;
    Text* counter = nullptr;
    Counter* tapCounter = nullptr;
    Button* play = nullptr;
    Button* boost = nullptr;
    Button* reset = nullptr;
    Progressor* progress = nullptr;
    Image* progressFill = nullptr;
    Image* timer = nullptr;
    // Why the screen could not be built (then every piece above is null).
    std::string error;

    bool ok() const { return canvas != nullptr; }
    int taps() const;
};

inline constexpr const char* kSamplePrefab = "ui/Sample";

// Instantiates the sample prefab from the world's content folder. The record lives as long as the
// world (one per build). A refused or incomplete file is logged and gives an empty record carrying
// the message (one per thread, emptied again by the next failure), with nothing left in the world.
SampleScreen& BuildSampleScreen(World& world);

// Sample colour, for checks of the drawn screen.
inline constexpr Color kSampleFill{0.20f, 0.78f, 0.45f, 1};

} // namespace Engine::UI
