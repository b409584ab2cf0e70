#pragma once
// The interface sample: a title, three buttons, a progress bar, a radial timer and a tap counter,
// built in code. PLAY counts a tap and advances the progress; BOOST toggles the idle pulse and
// shine of itself; RESET clears both. Shown by `discrail --ui-sample`.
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
};

// The returned record lives on the heap for as long as the canvas (the buttons refer to it).
SampleScreen& BuildSampleScreen(World& world);

// Sample colours, for checks of the drawn screen.
inline constexpr Color kSampleBackground{0.09f, 0.11f, 0.17f, 1};
inline constexpr Color kSampleFill{0.20f, 0.78f, 0.45f, 1};

} // namespace Engine::UI
