#pragma once
// A few worker threads for cuts, each with its own MeshCutter so its working memory is reused
// from one cut to the next. Jobs run in the order given; a job must not touch engine objects.
//
// Waking a sleeping thread is a system call that costs the main thread more than the rest of a
// cut request (an interrupt to another core, dearer still in a virtual machine). Cuts come in
// bursts (a disc's flight, a gate's fan of discs), so a worker that has just cut keeps looking at
// the queue every `pollInterval` for `linger` before it sleeps: a request in that window is only
// queued, and the cut starts within a poll interval, long before the frame that delivers it. A
// request that finds every worker asleep wakes one, as before; so does Kick, for a caller that
// is about to wait for the result.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/slicer/MeshCutter.h"

namespace Engine {

class SliceThreadPool {
public:
    using Duration = std::chrono::steady_clock::duration;
    explicit SliceThreadPool(int workers, Duration linger = std::chrono::seconds(1),
                             Duration pollInterval = std::chrono::microseconds(500));
    ~SliceThreadPool(); // finishes the queued jobs, then joins
    SliceThreadPool(const SliceThreadPool&) = delete;
    SliceThreadPool& operator=(const SliceThreadPool&) = delete;

    void Enqueue(std::function<void(MeshCutter&)> job);
    // Wakes a sleeping worker when jobs are waiting: the caller is about to wait for one.
    void Kick();
    int workerCount() const { return int(_threads.size()); }

private:
    void WorkerLoop();

    std::mutex _lock;
    std::condition_variable _wake;
    std::deque<std::function<void(MeshCutter&)>> _jobs;
    int _polling = 0; // workers looking at the queue on a timer: they need no wake
    bool _stopping = false;
    const Duration _linger, _pollInterval;
    std::vector<std::thread> _threads;
};

} // namespace Engine
