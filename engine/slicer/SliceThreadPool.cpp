/*
 * Runs queued jobs on worker threads that share one condition variable. The lock guards the queue,
 * the polling count and the stop flag, while jobs run outside it. Enqueue compares the queue
 * length with the polling count to decide whether a wake is needed.
 */
#include "engine/slicer/SliceThreadPool.h"

namespace Engine {

SliceThreadPool::SliceThreadPool(int workers, Duration linger, Duration pollInterval)
    : _linger(linger), _pollInterval(pollInterval) {
    if (workers < 1) workers = 1;
    for (int i = 0; i < workers; ++i)
        _threads.emplace_back([this] { WorkerLoop(); });
}

SliceThreadPool::~SliceThreadPool() {
    {
        std::lock_guard<std::mutex> g(_lock);
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& t : _threads)
        t.join();
}

void SliceThreadPool::Enqueue(std::function<void(MeshCutter&)> job) {
    bool wake;
    {
        std::lock_guard<std::mutex> g(_lock);
        _jobs.push_back(std::move(job));
        // A polling worker takes it within a poll interval; more jobs than pollers wake a sleeper.
        wake = _jobs.size() > size_t(_polling);
    }
    // With one poller, a single queued job wakes nobody (1 > 1 is false), but a second one does.
    if (wake) _wake.notify_one();
}

void SliceThreadPool::Kick() {
    bool waiting;
    {
        std::lock_guard<std::mutex> g(_lock);
        waiting = !_jobs.empty();
    }
    if (waiting) _wake.notify_all();
}

void SliceThreadPool::WorkerLoop() {
    MeshCutter cutter;
    // Backdated by the linger time, so a worker that has not cut yet sleeps instead of polling.
    auto lastJob = std::chrono::steady_clock::now() - _linger;
    for (;;) {
        std::function<void(MeshCutter&)> job;
        {
            std::unique_lock<std::mutex> g(_lock);
            while (!_stopping && _jobs.empty()) {
                if (std::chrono::steady_clock::now() - lastJob < _linger) {
                    ++_polling;
                    _wake.wait_for(g, _pollInterval);
                    --_polling;
                } else {
                    _wake.wait(g);
                }
            }
            // Reached with an empty queue only when stopping, so jobs still queued at shutdown are
            // run first.
            if (_jobs.empty()) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        job(cutter);
        lastJob = std::chrono::steady_clock::now();
    }
}

} // namespace Engine
