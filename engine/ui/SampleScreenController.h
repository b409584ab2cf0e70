#pragma once
// Drives the interface sample loaded from content/ui/Sample.json: fills its record from the authored
// references on Awake and answers the three buttons while enabled. PLAY counts a tap, advances the
// progress by a tenth and winds the timer ring back an eighth; BOOST toggles its own idle pulse and
// shine; RESET clears the count and the progress.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Progressor.h"
#include "engine/ui/SampleScreen.h"
#include "engine/ui/Shine.h"
#include "engine/ui/Text.h"
#include "engine/ui/View.h"

namespace Engine::UI {

class SampleScreenController final : public Component {
    DR_COMPONENT(SampleScreenController)
public:
    Ref<View> panel;
    Ref<Text> title;
    Ref<Text> counter;
    Ref<Progressor> progress;
    Ref<Image> progressFill;
    Ref<Image> timer;
    Ref<Button> play;
    Ref<Button> boost;
    Ref<Button> reset;
    Ref<Shine> shine;

    // Filled on Awake; lives as long as this component (and so the canvas it sits on).
    SampleScreen& screen() { return _state.screen; }
    // The key of the first authored reference left empty, or "" when every one is set.
    std::string MissingReference() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void Tap();
    void ToggleBoost();
    void Clear();

private:
    // A clone starts with its own empty record and no listeners; only the references are copied.
    struct State {
        SampleScreen screen;
        uint64_t playToken = 0, boostToken = 0, resetToken = 0;
        State() = default;
        State(const State&) {}
        State& operator=(const State&) { return *this; }
    };
    State _state;
};

} // namespace Engine::UI
