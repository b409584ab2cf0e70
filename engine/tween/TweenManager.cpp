/*
 * Connects a world's tween subsystem to the store that holds its tweens. The static calls look up
 * the current world's manager and forward to its store, while the frame step passes both scaled
 * and unscaled time so that the store can serve either kind of tween.
 */
#include "engine/tween/TweenManager.h"

#include "engine/tween/TweenStore.h"

namespace Engine {

TweenManager::TweenManager(World&) : _store(std::make_shared<TweenDetail::Store>()) {}

TweenManager::~TweenManager() = default;

TweenManager& TweenManager::Current() { return World::Current().GetSubsystem<TweenManager>(); }

void TweenManager::OnTweens(float deltaTime, float unscaledDeltaTime) {
    // Keeps the store alive even if a callback drops the last other reference to it.
    auto keep = _store;
    keep->Update(deltaTime, unscaledDeltaTime);
}

int TweenManager::KillAll(bool complete) { return Current()._store->KillAll(complete); }
int TweenManager::KillAll(const Object* target, bool complete) {
    return Current()._store->KillAll(target, complete);
}
int TweenManager::Kill(std::string_view id, bool complete) {
    return Current()._store->KillById(id, complete);
}
bool TweenManager::IsTweening(const Object* target, bool onlyPlaying) {
    return Current()._store->IsTweening(target, onlyPlaying);
}
bool TweenManager::IsTweening(std::string_view id) { return Current()._store->IsTweening(id); }
size_t TweenManager::ActiveCount() { return Current()._store->ActiveCount(); }
// Not static, unlike the calls above: it changes this manager's store, which need not be the
// current world's.
void TweenManager::SetDefaultEase(Ease ease) { _store->defaultEase = ease; }
Ease TweenManager::DefaultEase() const { return _store->defaultEase; }

} // namespace Engine
