/*
 * Shows a loading screen and drives its bar from a routine that polls one asynchronous load each
 * frame. Show starts the routine, and the routine itself calls Hide once the load is done. Both
 * the canvas group and the bar image may be missing; the load is then still followed to its end.
 */
#include "game/flow/LoadUI.h"

#include <algorithm>

#include "engine/content/ComponentRegistry.h"
#include "engine/content/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"

namespace Korvel {

REGISTER_COMPONENT(LoadUI) {
    fields.Add("canvas", &LoadUI::canvas).Add("loadingBarFill", &LoadUI::loadingBarFill);
}

void LoadUI::Awake() {
    if (!canvas) canvas = GetComponent<Engine::UI::CanvasGroup>();
    world().DontDestroyOnLoad(gameObject());
}

float LoadUI::fill() const { return loadingBarFill ? loadingBarFill->fillAmount : 0.0f; }

void LoadUI::SetFill(float value) {
    if (loadingBarFill) loadingBarFill->fillAmount = value;
}

void LoadUI::Show(std::shared_ptr<Engine::AsyncOperation> load) {
    if (auto* group = canvas.get()) {
        // A fade still running from an earlier Hide would pull the alpha back down after it is set
        // to 1.
        Engine::TweenManager::KillAll(group);
        group->interactable = true;
        group->blocksRaycasts = true;
        group->alpha = 1;
    }
    SetFill(0);
    // One bar, one load: a newer load takes the bar over from the one before it.
    if (_follow) StopRoutine(_follow);
    _follow = {};
    if (!load) return;
    _follow = StartRoutine(Follow(std::move(load)));
}

void LoadUI::Hide() {
    if (_loading) return;
    if (auto* group = canvas.get()) {
        group->interactable = false;
        group->blocksRaycasts = false;
        Engine::Tween::To(
            group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f, kFadeTime);
    }
    SetFill(1);
}

Engine::Routine LoadUI::Follow(std::shared_ptr<Engine::AsyncOperation> load) {
    float speed = kFillSpeed;
    _loading = true;
    for (;;) {
        if (load->isDone()) {
            // Cleared before Hide, which returns at once while it is set.
            _loading = false;
            _follow = {};
            Hide();
            co_return;
        }
        // A progress of 0.9 aims at 0.6, and even 1.0 aims only at about 0.67; the full bar comes
        // from Hide.
        float target = std::clamp(load->progress() / kProgressScale, 0.0f, 1.0f);
        // One step may pass the target: at 0.55 with target 0.6, a 0.02 s frame adds 0.1 and the
        // bar rests at 0.65 until the target exceeds that.
        if (target > fill()) SetFill(fill() + Engine::Time::deltaTime() * speed);
        co_await Engine::NextFrame{};
    }
}

} // namespace Korvel
