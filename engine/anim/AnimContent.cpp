// The animation components scenes and prefabs may name. Controllers and clips are content paths
// ("controller": "anim/controllers/runner"), loaded through the content cache.
#include "engine/anim/Animator.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/content/ComponentRegistry.h"

namespace Engine {

REGISTER_COMPONENT(Animator) {
    fields
        .AddProperty(
            "controller", [](const Animator& a) { return a.controller; },
            [](Animator& a, std::shared_ptr<const AnimatorController> c) { a.SetController(std::move(c)); })
        .Add("speed", &Animator::speed)
        .Add("unscaledTime", &Animator::unscaledTime);
}

REGISTER_COMPONENT(ClipPlayer) {
    fields.Add("layers", &ClipPlayer::layers)
        .Add("startClip", &ClipPlayer::startClip)
        .Add("unscaledTime", &ClipPlayer::unscaledTime);
}

} // namespace Engine
