/*
 * Starts a slice and builds the request for it. Slice gets the data from the subclass's
 * PrepareData and hands ownership to the world's SliceSystem. The two MakeRequestData helpers
 * differ only in the manager they create, which decides how colliders and bodies are shared
 * between the pieces.
 */
#include "engine/slicer/SlicerBase.h"

#include "engine/core/World.h"
#include "engine/slicer/SliceSystem.h"

namespace Engine {

bool SlicerBase::Slice(const Plane& worldPlane, SliceCallback callback) {
    auto data = PrepareData(worldPlane);
    if (!data) return false;
    world().GetSubsystem<SliceSystem>().Submit(*this, std::move(data), std::move(callback));
    return true;
}

std::unique_ptr<SliceRequestData> CharacterSlicerBase::MakeRequestData(const Plane& plane,
                                                                       std::vector<Component*> colliders,
                                                                       std::any additionalData) {
    auto data = std::make_unique<SliceRequestData>();
    // The manager takes its snapshot of the object in its constructor, so the cut works from the
    // meshes, plane and skin matrices as they are at this call.
    data->manager = std::make_unique<CharacterComponentManager>(gameObject(), plane, std::move(colliders));
    data->plane = plane;
    data->additionalData = std::move(additionalData);
    return data;
}

std::unique_ptr<SliceRequestData> ObjectSlicerBase::MakeRequestData(const Plane& plane,
                                                                    std::vector<Component*> colliders,
                                                                    std::any additionalData) {
    auto data = std::make_unique<SliceRequestData>();
    data->manager = std::make_unique<StaticObjectComponentManager>(gameObject(), plane, std::move(colliders));
    data->plane = plane;
    data->additionalData = std::move(additionalData);
    return data;
}

} // namespace Engine
