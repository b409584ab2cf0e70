/*
 * Carries a slice request from submission to delivery. Submit queues it and has it cut on a pool
 * worker or at once on the calling thread, RunCut stores the outcome and raises the done flag, and
 * Poll passes finished requests to Deliver from the head of the queue. A request is shared with
 * its worker: the done flag publishes the results, and hookLock guards the pointer through which
 * the worker calls the owner.
 */
#include "engine/slicer/SliceSystem.h"

#include <algorithm>
#include <thread>

#include "engine/core/Log.h"
#include "engine/slicer/LazyActionRunner.h"

namespace Engine {

SliceSystem::SliceSystem(World& world) : _world(world) {
    // hardware_concurrency may return 0 when the count is unknown, which gives one worker here.
    // Two cores also give one, and eight give 7, clamped to 2.
    unsigned hw = std::thread::hardware_concurrency();
    // Leave the main thread its core; a phone rarely profits from more than two cutters.
    _workers = int(std::clamp(hw > 1 ? hw - 1 : 1u, 1u, 2u));
}

// Joins the workers while the other members still exist, since each queued job captures `this`.
SliceSystem::~SliceSystem() { _pool.reset(); }

void SliceSystem::SetWorkerCount(int workers) {
    if (!_pool) _workers = std::max(1, workers);
}

void SliceSystem::SetWorkerLinger(std::chrono::steady_clock::duration linger) {
    if (!_pool) _linger = linger;
}

void SliceSystem::Submit(SlicerBase& owner, std::unique_ptr<SliceRequestData> data, SliceCallback callback) {
    auto r = std::make_shared<Request>();
    r->owner = &owner;
    r->target = &owner.gameObject();
    r->data = std::move(data);
    r->callback = std::move(callback);
    // A raw pointer for the cutting thread, cleared by OnObjectDestroyed. The `owner` Ref is left
    // to Deliver.
    r->hookOwner = &owner;
    r->frame = _world.time().frameCount;
    // Queued before the cut starts, so OnObjectDestroyed can find the request the whole time it is
    // being cut.
    _queue.push_back(r);
    if (owner.asynchronously) {
        if (!_pool) _pool = std::make_unique<SliceThreadPool>(_workers, _linger);
        _pool->Enqueue([this, r](MeshCutter& cutter) { RunCut(*r, cutter); });
    } else {
        r->immediate = true;
        RunCut(*r, _mainCutter);
        // Delivers this request now only if nothing unfinished is ahead of it; otherwise it waits
        // its turn for a later poll.
        Poll();
    }
}

void SliceSystem::RunCut(Request& r, MeshCutter& cutter) {
    r.sliced = r.data->manager ? r.data->manager->Cut(cutter) : false;
    {
        // Held for the whole hook call, so a destruction on the main thread waits in
        // OnObjectDestroyed until the hook has returned.
        std::lock_guard<std::mutex> g(r.hookLock);
        if (r.hookOwner) r.hookOwner->OnSliceFinishedWorkerThread(r.sliced, r.data->additionalData);
    }
    // Must come last: the release store pairs with the acquire loads in Poll, so whoever sees
    // `done` also sees `sliced` and the cut meshes.
    r.done.store(true, std::memory_order_release);
}

void SliceSystem::OnObjectDestroyed(Object& o) {
    for (auto& r : _queue) {
        // A finished request is skipped because its hook has already run and will not be called
        // again.
        if (r->hookOwner != &o || r->done.load(std::memory_order_acquire)) continue;
        std::lock_guard<std::mutex> g(r->hookLock);
        r->hookOwner = nullptr;
    }
}

void SliceSystem::Poll() {
    if (_polling) return; // a callback that slices again is delivered by the outer loop
    _polling = true;
    while (!_queue.empty()) {
        auto r = _queue.front();
        if (_lockstep && !r->immediate) {
            // Never in its own frame, even when its worker was quick: only then is the frame a
            // result arrives in the same on every machine.
            if (r->frame >= _world.time().frameCount) break;
            // Waiting for it: a worker still polling its queue is told at once.
            if (_pool && !r->done.load(std::memory_order_acquire)) _pool->Kick();
            while (!r->done.load(std::memory_order_acquire))
                std::this_thread::yield();
        } else if (!r->done.load(std::memory_order_acquire)) {
            break;
        }
        // Removed before delivery, so a callback that submits another slice finds the queue
        // without this request; the local pointer keeps it alive.
        _queue.pop_front();
        Deliver(*r);
    }
    _polling = false;
}

void SliceSystem::Deliver(Request& r) {
    SlicerBase* owner = r.owner.get();
    GameObject* target = r.target.get();
    if (!owner || !target || target->IsDestroying()) return; // the object went while it was cut
    auto* manager = r.data->manager.get();
    SliceResult result;
    result.original = target;
    result.additionalData = std::move(r.data->additionalData);
    if (manager && !manager->error().empty())
        Log::Error("Slicer: \"" + target->name() + "\" not cut: " + manager->error());
    if (!r.sliced || !manager) {
        owner->OnSliceFinished(result);
        if (r.callback) r.callback(result);
        return;
    }
    result.sliced = true;
    manager->BuildPieces(*target, result.resultNeg, result.resultPos);
    GameObject* neg = result.resultNeg.get();
    GameObject* pos = result.resultPos.get();
    // Held by Ref because the listeners and OnSliceFinished run before these are used and may
    // destroy a piece or its runner.
    Ref<LazyActionRunner> runners[2] = {neg->AddComponent<LazyActionRunner>(),
                                        pos->AddComponent<LazyActionRunner>()};
    for (auto* listener : target->GetComponentsInChildren<ISlicedObjectListener>(true))
        listener->ObjectSliced(*target, *neg, *pos);
    // Checked again, as a listener may have destroyed the slicer; the raw `owner` is used only
    // while the Ref still holds.
    if (r.owner) owner->OnSliceFinished(result);
    for (int i = 0; i < 2; ++i) {
        // Read afresh from the result, which OnSliceFinished receives by non-const reference and
        // may change.
        GameObject* piece = i == 0 ? result.resultNeg.get() : result.resultPos.get();
        if (!piece || !runners[i] || runners[i]->IsDestroying()) continue;
        manager->AddDeferredWork(*runners[i], *piece, i == 0);
        runners[i]->Run();
    }
    if (r.callback) r.callback(result);
    if (r.owner && owner->destroyOriginal && r.target) _world.Destroy(target);
}

} // namespace Engine
