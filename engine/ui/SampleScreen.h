#pragma once
// The interface sample: a title, three buttons, a progress bar, a radial timer and a tap counter,
// authored as the prefab content/ui/Sample.json and driven by its SampleScreenController. PLAY
// counts a tap and advances the progress; BOOST toggles the idle pulse and shine of itself; RESET
// clears both. Shown by `discrail --ui-sample`.
#include <string>

#include "engine/core/World.h"

namespace Engine::UI {

class Button;
class Canvas;
class Image;
class Progressor;
class Text;
class View;

struct SampleScreen {
    Canvas* canvas = nullptr;
    View* panel = nullptr;
    Text* title = nullptr;
    Text* counter = nullptr;
    Button* play = nullptr;
    Button* boost = nullptr;
    Button* reset = nullptr;
    Progressor* progress = nullptr;
    Image* progressFill = nullptr;
    Image* timer = nullptr;
    int taps = 0;
    // Why the screen could not be built (then every piece above is null).
    std::string error;

    bool ok() const { return canvas != nullptr; }
};

inline constexpr const char* kSamplePrefab = "ui/Sample";

// Instantiates the sample prefab from the world's content folder. The record lives as long as the
// canvas. A refused or incomplete file is logged and gives an empty record carrying the message
// (one per thread, emptied again by the next failure), with nothing left in the world.
SampleScreen& BuildSampleScreen(World& world);

// Sample colours, for checks of the drawn screen.
inline constexpr Color kSampleBackground{0.09f, 0.11f, 0.17f, 1};
inline constexpr Color kSampleFill{0.20f, 0.78f, 0.45f, 1};

} // namespace Engine::UI
