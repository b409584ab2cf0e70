#pragma once
// The slicing bases a sliceable object derives from. Slice(plane, callback) asks PrepareData for
// the request data on the main thread (none refuses the cut), then cuts every renderer of the
// object, on a worker when `asynchronously` is set, else at once. OnSliceFinishedWorkerThread
// runs on the thread that cut and must touch only the request's additional data. Results come
// back on the main thread in request order through SliceSystem: for a cut, the two pieces are
// built, the original's ISlicedObjectListener components hear of it, OnSliceFinished runs, the
// pieces' deferred work starts and the callback runs; the original is then destroyed. A request
// that did not cut gets only OnSliceFinished and the callback.
#include <any>
#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/slicer/SliceComponentManager.h"

namespace Engine {

struct SliceRequestData {
    std::unique_ptr<SliceComponentManager> manager;
    Plane plane;
    std::any additionalData;
};

struct SliceResult {
    bool sliced = false;
    Ref<GameObject> original;
    Ref<GameObject> resultNeg;
    Ref<GameObject> resultPos;
    std::any additionalData;
};

using SliceCallback = std::function<void(SliceResult&)>;

// Components of a cut object that want to hear of the cut, with the two new pieces.
class ISlicedObjectListener {
public:
    virtual ~ISlicedObjectListener() = default;
    virtual void ObjectSliced(GameObject& original, GameObject& resultNeg, GameObject& resultPos) = 0;
};

class SlicerBase : public Component {
public:
    // Authored: cut on a worker thread (results arrive in a later frame) or at once.
    bool asynchronously = true;
    // Authored: destroy the cut object once its pieces exist.
    bool destroyOriginal = true;

    // Main thread. False when PrepareData refused; then nothing else happens.
    bool Slice(const Plane& worldPlane, SliceCallback callback = nullptr);

    virtual std::unique_ptr<SliceRequestData> PrepareData(const Plane& plane) = 0;
    virtual void OnSliceFinishedWorkerThread(bool sliced, std::any& additionalData) {}
    virtual void OnSliceFinished(SliceResult& result) {}
};

class CharacterSlicerBase : public SlicerBase {
protected:
    std::unique_ptr<SliceRequestData> MakeRequestData(const Plane& plane, std::vector<Component*> colliders,
                                                      std::any additionalData = {});
};

class ObjectSlicerBase : public SlicerBase {
protected:
    std::unique_ptr<SliceRequestData> MakeRequestData(const Plane& plane, std::vector<Component*> colliders,
                                                      std::any additionalData = {});
};

} // namespace Engine
