#pragma once
// The delayed-call and routine schedulers behind Component::Invoke* and StartRoutine.
// Delayed calls sit in a binary heap keyed by due time, so a frame costs O(due · log n) however
// many calls are pending; cancel and component death free slots that the heap then skips.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {

class Component;
class World;

class InvokeScheduler {
public:
    explicit InvokeScheduler(World& world) : _world(world) {}

    void Schedule(Component* owner, std::string_view name, double due, float period,
                  std::function<void()> fn);
    void Cancel(Component* owner, std::string_view name); // empty name: all of owner's
    bool IsInvoking(const Component* owner, std::string_view name) const;
    void CancelAllOf(const Component* owner);
    // Runs every call due at or before `now` (scaled time), in due order, ties in schedule order.
    void Run(double now);
    size_t pending() const { return _live; }

private:
    struct Slot {
        std::function<void()> fn;
        std::string name;
        Component* owner = nullptr;
        Ref<Object> ownerRef;
        double due = 0;
        float period = 0;
        uint32_t generation = 0;
        bool live = false;
    };
    struct HeapEntry {
        double due;
        uint64_t seq;
        uint32_t slot;
        uint32_t generation;
    };
    void Free(uint32_t slot);
    void Push(uint32_t slot);

    World& _world;
    std::vector<Slot> _slots;
    std::vector<uint32_t> _free;
    std::vector<HeapEntry> _heap;
    uint64_t _seq = 0;
    size_t _live = 0;
    // Slots per owner, for cancel by name and death without scanning everything.
    std::unordered_map<const Component*, std::vector<uint32_t>> _byOwner;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(World& world) : _world(world) {}
    ~RoutineScheduler();

    RoutineId Start(Component* owner, Routine routine);
    void Stop(RoutineId id);
    void StopAllOf(const Component* owner);
    // Resumes every routine whose wait is over, in start order.
    void Run();
    size_t active() const;

private:
    struct Entry {
        Routine::Handle handle;
        Component* owner = nullptr;
        uint64_t id = 0;
        bool stopped = false;
        bool running = false;
    };
    bool Ready(Routine::Handle leaf) const;
    void Resume(Entry& e);
    void Reap();
    void MarkStopped(Entry& e);

    World& _world;
    std::vector<Entry> _entries;
    uint64_t _nextId = 1;
    int _runDepth = 0;
    bool _needsReap = false;
};

} // namespace Engine
