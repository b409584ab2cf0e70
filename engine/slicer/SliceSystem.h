#pragma once
// The slicer's request queue and threads. Requests are delivered on the main thread after
// LateUpdate, head first: a finished request waits behind an unfinished earlier one. A result
// whose slicer is gone by then is dropped.
#include <atomic>
#include <chrono>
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
    // Before the first asynchronous cut: how long a worker that has just cut keeps looking at the
    // queue before it sleeps (see SliceThreadPool). 0 puts it to sleep at once, so that every
    // request wakes it.
    void SetWorkerLinger(std::chrono::steady_clock::duration linger);
    // Headless runs and scenario tests: a cut asked for in one frame is delivered at the next
    // frame's poll, the main thread waiting for its worker if need be, so what happens does not
    // depend on how fast the worker was. Off, a result waits for the first poll after it is done.
    void SetLockstep(bool on) { _lockstep = on; }
    void Submit(SlicerBase& owner, std::unique_ptr<SliceRequestData> data, SliceCallback callback);
    // Delivers every finished request at the head of the queue.
    void Poll();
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
        uint64_t frame = 0;     // when it was asked for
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
    std::chrono::steady_clock::duration _linger = std::chrono::seconds(1);
    bool _polling = false;
    bool _lockstep = false;
};

} // namespace Engine
