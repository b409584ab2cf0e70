#pragma once
// The game's character slicer. Gates cut requests (one per delayBetweenSlices without a cut
// identifier, never the same identifier twice, none while a piece is still being set up), cuts
// the figure on a worker, and on the main thread turns the two pieces into falling ragdolls that
// carry on with the figure's motion, then tells the character's logic which half is which.
#include <chrono>
#include <cstdint>

#include "engine/slicer/ISliceableMeshSource.h"
#include "engine/slicer/SlicerBase.h"
#include "game/weapon/ISliceableNoRepeat.h"

namespace Vantor {

// How long a cut took on its cutting thread; the only thing that thread touches.
struct SliceTiming {
    std::chrono::steady_clock::time_point requested;
    std::chrono::steady_clock::time_point cut;
    bool done = false;
};

class EnemySlicerFast : public Engine::CharacterSlicerBase,
                        public ISliceableNoRepeat,
                        public Engine::ISliceDeadState {
    DR_COMPONENT(EnemySlicerFast)
public:
    float delayBetweenSlices = 1;

    void Start() override;
    void Slice(const Engine::Plane& plane, int32_t sliceId, Engine::SliceCallback callBack) override;
    std::unique_ptr<Engine::SliceRequestData> PrepareData(const Engine::Plane& plane) override;
    void OnSliceFinishedWorkerThread(bool sliced, std::any& addData) override;
    void OnSliceFinished(Engine::SliceResult& result) override;

    void ConvertToRagdoll(Engine::GameObject& resultNeg, Engine::GameObject& resultPos);
    void ConvertToRagdoll(Engine::GameObject& go, const Engine::Vector3& velocityContinue,
                          const Engine::Vector3& angularVelocityContinue);
    void SetVelocity(Engine::GameObject& go, const Engine::Vector3& velocityContinue,
                     const Engine::Vector3& angularVelocityContinue);
    static Engine::Routine SmoothDepenetration(Engine::Ref<Engine::GameObject> go);

    bool IsDead() const override { return _isDead; }
    void SetDead(bool value) { _isDead = value; }
    int32_t MaxSliceCount() const { return _maxSliceCount; }
    bool convertToRagdoll() const { return _convertToRagdoll; }
    void SetConvertToRagdoll(bool value) { _convertToRagdoll = value; }
    // Cut requests passed on to the slicer so far.
    int acceptedCount() const { return _accepted; }

private:
    template <class T>
    friend class Engine::ComponentFields;
    int32_t _sliceId = 0;
    float _lastSliceTime = -3.4028235e38f;
    int32_t _maxSliceCount = 3;
    bool _convertToRagdoll = true;
    bool _isDead = false;
    int _accepted = 0;
};

} // namespace Vantor
