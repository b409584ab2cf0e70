#pragma once
// The loading screen, part of the global part so it outlives every scene it covers. Show blocks
// the pointer and follows a load with the bar; the bar fills at 5 per second towards the load's
// progress / 1.5 (never down, never waiting to meet the target exactly), and the first frame the
// load is done the screen fades out in 0.2 s. Hide is ignored while a load is being followed.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace Engine {
class AsyncOperation;
} // namespace Engine

namespace Korvel {

class LoadUI : public Engine::Component {
    DR_COMPONENT(LoadUI)
public:
    static constexpr float kFillSpeed = 5.0f;     // fill per second
    static constexpr float kProgressScale = 1.5f; // the bar aims at progress / 1.5
    static constexpr float kFadeTime = 0.2f;

    Engine::Ref<Engine::UI::CanvasGroup> canvas;
    Engine::Ref<Engine::UI::Image> loadingBarFill;

    void Awake() override;
    void Show(std::shared_ptr<Engine::AsyncOperation> load);
    void Hide();

    bool loading() const { return _loading; }
    float fill() const;

private:
    Engine::Routine Follow(std::shared_ptr<Engine::AsyncOperation> load);
    void SetFill(float value);

    bool _loading = false;
    Engine::RoutineId _follow;
};

} // namespace Korvel
