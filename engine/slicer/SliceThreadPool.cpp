#include "engine/slicer/SliceThreadPool.h"

namespace Engine {

SliceThreadPool::SliceThreadPool(int workers) {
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
    {
        std::lock_guard<std::mutex> g(_lock);
        _jobs.push_back(std::move(job));
    }
    _wake.notify_one();
}

void SliceThreadPool::WorkerLoop() {
    MeshCutter cutter;
    for (;;) {
        std::function<void(MeshCutter&)> job;
        {
            std::unique_lock<std::mutex> g(_lock);
            _wake.wait(g, [this] { return _stopping || !_jobs.empty(); });
            if (_jobs.empty()) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        job(cutter);
    }
}

} // namespace Engine
