#pragma once
#include <memory>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/core/Component.h"

namespace Vantor {

// The throwing hand: idle until a throw, then the throw clip at once and idle again when it ends.
class PlayerHand : public Engine::Component {
    DR_COMPONENT(PlayerHand)
public:
    float throwDelay = 0.2f; // seconds from the start of the throw to the disc's release
    std::shared_ptr<const Engine::AnimationClip> idleClip;
    std::shared_ptr<const Engine::AnimationClip> throwClip;
    float throwSpeed = 2;

    void Awake() override;
    void Start() override { SetIdle(); }
    void SetIdle();
    void SetThrow();
    float ThrowDelay() const { return throwDelay; }
    // Throws started so far (each restarts the clip).
    int throwCount() const { return _throws; }

private:
    Engine::Ref<Engine::ClipPlayer> _animancer;
    int _throws = 0;
};

} // namespace Vantor
