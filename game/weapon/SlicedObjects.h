#pragma once
// Props cut by the disc: the object slicer that pushes both pieces apart and greys them out, the
// piece components that do it, and the cut surface's colour.
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/slicer/SlicerBase.h"
#include "game/weapon/ISliceableNoRepeat.h"

namespace Korvel {
struct GameConfig;
}

namespace Vantor {

// A cut prop's piece.
class IObjectSliced {
public:
    virtual ~IObjectSliced() = default;
    virtual void ChangeVisual() = 0;
    virtual void AddForce(const Engine::Vector3& dir, float force) = 0;
};

// Colours the cut surface: the material slot the slicer adds after the renderer's own ones.
class SliceableObjectVisual : public Engine::Component {
    DR_COMPONENT(SliceableObjectVisual)
public:
    Engine::Ref<Engine::Renderer> _renderer;
    int32_t sliceIndex = 0; // the renderer's material count before any cut
    std::vector<Engine::Color> _deadSectionColors;

    void Awake() override;
    void Start() override { SetColor(); }
    void SetColor();
    void Init(const std::vector<Engine::Color>& deadSectionColors) { _deadSectionColors = deadSectionColors; }
};

class ObjectSliced : public Engine::Component, public IObjectSliced {
    DR_COMPONENT(ObjectSliced)
public:
    Engine::Ref<Engine::Collider> trigger;
    Engine::Ref<Engine::Rigidbody> _rigidbody;
    Engine::Ref<Engine::MeshRenderer> meshRenderer;
    Engine::Ref<SliceableObjectVisual> sliceableObjectVisual;
    Engine::Color deadColor{0.5f, 0.5f, 0.5f, 1};

    void ChangeVisual() override;
    void AddForce(const Engine::Vector3& dir, float force) override;
};

class CreatedObjectSliced : public Engine::Component,
                            public IObjectSliced,
                            public Engine::ISlicedObjectListener {
    DR_COMPONENT(CreatedObjectSliced)
public:
    Engine::Ref<Engine::MeshRenderer> meshRenderer;
    Engine::Ref<SliceableObjectVisual> sliceableObjectVisual;
    int32_t deadColorMatIndex = 0;
    Engine::Color deadColor{0.5f, 0.5f, 0.5f, 1};

    void Inject(Engine::Injector& injector) override;
    void ChangeVisual() override;
    void AddForce(const Engine::Vector3& dir, float force) override;
    void ObjectSliced(Engine::GameObject& original, Engine::GameObject& resutlNeg,
                      Engine::GameObject& resultPos) override;

private:
    const Korvel::GameConfig* _gameConfig = nullptr;
    Engine::Ref<Engine::Rigidbody> _rigidbody;
};

// The slicer of props and enemy shots. Requests come through the same gate as characters': one cut
// per delayBetweenSlices, which the pieces inherit, so a disc still inside a fresh piece does not
// cut it again at once.
class DiscObjectSlicer : public Engine::ObjectSlicerBase, public ISliceableNoRepeat {
    DR_COMPONENT(DiscObjectSlicer)
public:
    float delayBetweenSlices = 1;

    void Slice(const Engine::Plane& plane, int32_t sliceId, Engine::SliceCallback callBack) override;
    std::unique_ptr<Engine::SliceRequestData> PrepareData(const Engine::Plane& plane) override;
    void OnSliceFinished(Engine::SliceResult& result) override;

private:
    int32_t _sliceId = 0;
    float _lastSliceTime = -3.4028235e38f;
};

} // namespace Vantor
