#pragma once
// The slicer's request queue and threads. Requests are delivered on the main thread after
// LateUpdate, head first: a finished request waits behind an unfinished earlier one. A result
// whose slicer is gone by then is dropped.
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

#include "engine/core/World.h"
#include "engine/slicer/SliceThreadPool.h"
#include "engine/slicer/SlicerBase.h"

namespace Engine {

class SliceSystem final : public Subsystem {
public:
    explicit SliceSystem(World& world);
    ~SliceSystem() override;

    // Before the first asynchronous cut; later calls are ignored.
    void SetWorkerCount(int workers);
    void Submit(SlicerBase& owner, std::unique_ptr<SliceRequestData> data, SliceCallback callback);
    // Delivers every finished request at the head of the queue.
    void Poll();
    // For runs that must repeat exactly (autoplay, replays): a request is delivered in the poll of
    // the `frames`-th frame after the one that submitted it, waiting for its worker if need be, so
    // the results never depend on how fast the workers were. Negative: as soon as it is done.
    void SetFixedDelivery(int frames) { _fixedDelivery = frames; }
    int fixedDelivery() const { return _fixedDelivery; }
    size_t pendingCount() const { return _queue.size(); }

    void OnAfterLateUpdate() override { Poll(); }
    void OnObjectDestroyed(Object& o) override;

private:
    struct Request {
        Ref<SlicerBase> owner;
        Ref<GameObject> target;
        std::unique_ptr<SliceRequestData> data;
        SliceCallback callback;
        bool sliced = false;
        uint64_t frame = 0;     // submitted in this frame
        bool immediate = false; // cut at once on the main thread
        std::atomic<bool> done{false};
        // Guards the worker's call into the owner against the owner being destroyed meanwhile.
        std::mutex hookLock;
        SlicerBase* hookOwner = nullptr;
    };
    void RunCut(Request& r, MeshCutter& cutter);
    void Deliver(Request& r);

    World& _world;
    std::deque<std::shared_ptr<Request>> _queue;
    std::unique_ptr<SliceThreadPool> _pool;
    MeshCutter _mainCutter;
    int _workers;
    bool _polling = false;
    int _fixedDelivery = -1;
};

} // namespace Engine
