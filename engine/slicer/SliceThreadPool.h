#pragma once
// A few worker threads for cuts, each with its own MeshCutter so its working memory is reused
// from one cut to the next. Jobs run in the order given; a job must not touch engine objects.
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
    explicit SliceThreadPool(int workers);
    ~SliceThreadPool(); // finishes the queued jobs, then joins
    SliceThreadPool(const SliceThreadPool&) = delete;
    SliceThreadPool& operator=(const SliceThreadPool&) = delete;

    void Enqueue(std::function<void(MeshCutter&)> job);
    int workerCount() const { return int(_threads.size()); }

private:
    void WorkerLoop();

    std::mutex _lock;
    std::condition_variable _wake;
    std::deque<std::function<void(MeshCutter&)>> _jobs;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

} // namespace Engine
