/*
 * Holds one-shot callbacks in a map of live entries by id, and their due times in a heap. Once
 * fills both, and OnFrameStart pops what is due and runs it. Cancelling touches only the map, so
 * the heap may hold ids with no entry, which are dropped when popped. Handles keep just a weak
 * reference to this shared state, so one that outlives the timers reads as not pending.
 */
#include "engine/core/Timers.h"

#include <algorithm>

namespace Engine {

struct TimerHandle::State {
    struct Entry {
        std::function<void()> fn;
        Ref<Object> owner;
        // Tells a timer started without an owner from one whose owner reference has since become
        // empty; only the second must die.
        bool hasOwner = false;
    };
    struct Due {
        double at;
        uint64_t id; // ids grow, so they order ties by start
        bool operator>(const Due& o) const { return at != o.at ? at > o.at : id > o.id; }
    };
    std::unordered_map<uint64_t, Entry> live;
    std::vector<Due> heap; // min-heap; entries whose id is no longer live are skipped
    uint64_t nextId = 0;

    // Also erases an entry whose owner is gone, which frees its callback before the due time.
    bool Pending(uint64_t id) {
        auto it = live.find(id);
        if (it == live.end()) return false;
        if (it->second.hasOwner && (!it->second.owner || it->second.owner->IsDestroying())) {
            live.erase(it);
            return false;
        }
        return true;
    }
};

bool TimerHandle::IsPending() const {
    auto s = _state.lock();
    return s && s->Pending(_id);
}

void TimerHandle::Cancel() {
    if (auto s = _state.lock()) s->live.erase(_id);
}

RealtimeTimers::RealtimeTimers(World& world)
    : _world(world), _state(std::make_shared<TimerHandle::State>()) {}
RealtimeTimers::~RealtimeTimers() = default;

TimerHandle RealtimeTimers::Once(float seconds, std::function<void()> fn, Object* owner) {
    uint64_t id = ++_state->nextId;
    TimerHandle::State::Entry e;
    e.fn = std::move(fn);
    if (owner) {
        e.owner = Ref<Object>(owner);
        e.hasOwner = true;
    }
    _state->live.emplace(id, std::move(e));
    _state->heap.push_back({_world.time().realtime + std::max(0.0f, seconds), id});
    std::push_heap(_state->heap.begin(), _state->heap.end(), std::greater<>{});
    return TimerHandle(_state, id);
}

size_t RealtimeTimers::pending() const {
    size_t n = 0;
    // The heap's size would count cancelled timers too, so live entries are counted, less those
    // whose owner is going away.
    for (auto& [id, e] : _state->live)
        if (!e.hasOwner || (e.owner && !e.owner->IsDestroying())) ++n;
    return n;
}

void RealtimeTimers::OnFrameStart() {
    // A callback that gets back here during the drain returns at once.
    if (_running) return;
    _running = true;
    auto state = _state; // a callback may drop the subsystem's world last
    const double now = _world.time().realtime;
    // Timers started by the callbacks below get larger ids and wait for the next frame.
    const uint64_t lastBefore = state->nextId;
    auto& heap = state->heap;
    // A zero-delay timer started by a callback is due at `now` too, but its larger id sorts it
    // behind older ties, so meeting it ends the drain with none of those left.
    while (!heap.empty() && heap.front().at <= now && heap.front().id <= lastBefore) {
        std::pop_heap(heap.begin(), heap.end(), std::greater<>{});
        uint64_t id = heap.back().id;
        heap.pop_back();
        auto it = state->live.find(id);
        if (it == state->live.end()) continue;
        // Taken out of the map before the call: inside its own callback the timer is no longer
        // pending, and the callback may add or cancel timers without disturbing this entry.
        auto entry = std::move(it->second);
        state->live.erase(it);
        if (entry.hasOwner && (!entry.owner || entry.owner->IsDestroying())) continue;
        entry.fn();
    }
    _running = false;
}

TimerHandle Timer::Once(float seconds, std::function<void()> fn, Object* owner) {
    return World::Current().GetSubsystem<RealtimeTimers>().Once(seconds, std::move(fn), owner);
}

} // namespace Engine
