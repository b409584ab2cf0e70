#pragma once
// On every sliceable part, next to its trigger collider: a blade entering the part (or the disc
// forcing a cut) becomes a cut request to the slicer above it, one frame later, on the plane
// through the contact across the blade's motion.
#include "engine/core/Component.h"
#include "engine/slicer/SliceKnife.h"
#include "game/weapon/ISliceableNoRepeat.h"

namespace Vantor {

class KnifeSliceableAsync : public Engine::Component {
    DR_COMPONENT(KnifeSliceableAsync)
public:
    void Start() override;
    void OnTriggerEnter(Engine::Collider& other) override;

    void ForceSlice(Engine::SliceKnife& knife);
    void ForceSliceCharacter(Engine::SliceKnife& knife, const Engine::Vector3& point);

    bool Sliced() const { return _sliced; }
    bool ForceSliced() const { return _forceSliced; }
    const Engine::Vector3& LastOrigin() const { return _lastOrigin; }

private:
    Engine::Routine SliceCoroutine(Engine::Ref<Engine::SliceKnife> knife);
    Engine::Routine ForceSliceCoroutine(Engine::Ref<Engine::SliceKnife> knife, Engine::Vector3 point);
    void Request(Engine::SliceKnife& knife, const Engine::Vector3& through);

    ISliceableNoRepeat* _sliceableAsync = nullptr;
    Engine::Ref<Engine::Component> _sliceableRef; // the same object, to know when it is gone
    bool _sliced = false;
    bool _forceSliced = false;
    Engine::Vector3 _lastOrigin{0};
};

} // namespace Vantor
