#include "engine/core/Scheduling.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Engine {
namespace {
// std heap is a max-heap: invert so the earliest due (then earliest scheduled) is on top.
constexpr auto HeapLess = [](const auto& a, const auto& b) {
    if (a.due != b.due) return a.due > b.due;
    return a.seq > b.seq;
};
} // namespace

// ---- delayed calls ----

void InvokeScheduler::Schedule(Component* owner, std::string_view name, double due, float period,
                               std::function<void()> fn) {
    uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = static_cast<uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    Slot& s = _slots[slot];
    s.fn = std::move(fn);
    s.name.assign(name);
    s.owner = owner;
    s.ownerRef = owner ? Ref<Object>(owner) : Ref<Object>();
    s.due = due;
    s.period = period;
    s.live = true;
    ++_live;
    if (owner) {
        _byOwner[owner].push_back(slot);
        ++owner->_invokeCount;
    }
    Push(slot);
}

void InvokeScheduler::Push(uint32_t slot) {
    _heap.push_back({_slots[slot].due, _seq++, slot, _slots[slot].generation});
    std::push_heap(_heap.begin(), _heap.end(), HeapLess);
}

void InvokeScheduler::Free(uint32_t slot) {
    Slot& s = _slots[slot];
    if (!s.live) return;
    s.live = false;
    ++s.generation;
    s.fn = nullptr;
    if (s.owner) {
        auto it = _byOwner.find(s.owner);
        if (it != _byOwner.end()) {
            auto& v = it->second;
            auto pos = std::find(v.begin(), v.end(), slot);
            if (pos != v.end()) {
                *pos = v.back();
                v.pop_back();
            }
            if (v.empty()) _byOwner.erase(it);
        }
        if (s.ownerRef) --s.owner->_invokeCount;
    }
    s.owner = nullptr;
    s.ownerRef = nullptr;
    _free.push_back(slot);
    --_live;
}

void InvokeScheduler::Cancel(Component* owner, std::string_view name) {
    auto it = _byOwner.find(owner);
    if (it == _byOwner.end()) return;
    auto copy = it->second;
    for (uint32_t slot : copy)
        if (name.empty() || _slots[slot].name == name) Free(slot);
}

void InvokeScheduler::CancelAllOf(const Component* owner) {
    auto it = _byOwner.find(owner);
    if (it == _byOwner.end()) return;
    auto copy = it->second;
    for (uint32_t slot : copy)
        Free(slot);
}

bool InvokeScheduler::IsInvoking(const Component* owner, std::string_view name) const {
    auto it = _byOwner.find(owner);
    if (it == _byOwner.end()) return false;
    for (uint32_t slot : it->second)
        if (name.empty() || _slots[slot].name == name) return true;
    return false;
}

void InvokeScheduler::Run(double now) {
    // Calls scheduled while running wait for the next frame even if already due, so a repeating
    // call with a zero period cannot spin forever.
    uint64_t seqLimit = _seq;
    while (!_heap.empty()) {
        HeapEntry top = _heap.front();
        // Delays are never negative, so once the top was added during this run nothing older is due.
        if (top.due > now || top.seq >= seqLimit) break;
        std::pop_heap(_heap.begin(), _heap.end(), HeapLess);
        _heap.pop_back();
        Slot& s = _slots[top.slot];
        if (!s.live || s.generation != top.generation) continue;
        if (s.owner && !s.ownerRef) { // owner gone without a cancel: drop quietly
            Free(top.slot);
            continue;
        }
        auto fn = s.fn; // the call may cancel or reschedule its own slot
        if (s.period > 0) {
            s.due += s.period;
            if (s.due <= now) s.due = now + s.period; // never replay a backlog in one frame
            Push(top.slot);
        } else {
            Free(top.slot);
        }
        try {
            fn();
        } catch (const std::exception& e) {
            Log::ErrorF("delayed call threw: {}", e.what());
        }
    }
}

// ---- routines ----

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : _entries)
        if (e.handle) e.handle.destroy();
}

RoutineId RoutineScheduler::Start(Component* owner, Routine routine) {
    if (routine.Done()) return {};
    Entry e;
    e.handle = routine.Release();
    e.owner = owner;
    e.id = _nextId++;
    if (owner) ++owner->_routineCount;
    _entries.push_back(e);
    size_t index = _entries.size() - 1;
    uint64_t id = e.id;
    // The first step runs now, inside StartRoutine.
    Resume(_entries[index]);
    return RoutineId{id};
}

bool RoutineScheduler::Ready(Routine::Handle leaf) const {
    auto& p = leaf.promise();
    const TimeState& t = _world.time();
    switch (p.kind) {
    case WaitKind::None:
        return true;
    case WaitKind::Frame:
        return t.frameCount > p.frame;
    case WaitKind::Scaled:
        return t.frameCount > p.frame && t.time >= p.until;
    case WaitKind::Realtime:
        return t.frameCount > p.frame && t.realtime >= p.until;
    case WaitKind::Until:
        return p.predicate && p.predicate();
    case WaitKind::While:
        return !(p.predicate && p.predicate());
    }
    return true;
}

void RoutineScheduler::Resume(Entry& entry) {
    // Entries may move while the routine runs (it can start others), so work on a copy of the id.
    uint64_t id = entry.id;
    Routine::Handle top = entry.handle;
    Routine::Handle leaf = top;
    while (leaf.promise().child && !leaf.promise().child.done())
        leaf = leaf.promise().child;
    leaf.promise().kind = WaitKind::None;
    leaf.promise().predicate = nullptr;
    entry.running = true;
    ++_runDepth;
    leaf.resume();
    --_runDepth;
    for (auto& e : _entries)
        if (e.id == id) {
            e.running = false;
            if (top.done()) MarkStopped(e);
            break;
        }
}

void RoutineScheduler::MarkStopped(Entry& e) {
    if (e.stopped) return;
    e.stopped = true;
    _needsReap = true;
    // Counted off now: by the time the frame is reaped its owner may be gone.
    if (e.owner) --e.owner->_routineCount;
    e.owner = nullptr;
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& e : _entries)
        if (e.id == id.value) MarkStopped(e);
    if (_runDepth == 0) Reap();
}

void RoutineScheduler::StopAllOf(const Component* owner) {
    if (owner && owner->_routineCount == 0) return;
    for (auto& e : _entries)
        if (e.owner == owner) MarkStopped(e);
    if (_runDepth == 0) Reap();
}

void RoutineScheduler::Run() {
    size_t n = _entries.size();
    ++_runDepth;
    for (size_t i = 0; i < n && i < _entries.size(); ++i) {
        Entry& e = _entries[i];
        if (e.stopped || e.running || e.handle.done()) continue;
        Routine::Handle leaf = e.handle;
        while (leaf.promise().child && !leaf.promise().child.done())
            leaf = leaf.promise().child;
        if (!Ready(leaf)) continue;
        Resume(e);
    }
    --_runDepth;
    if (_runDepth == 0) Reap();
}

void RoutineScheduler::Reap() {
    if (!_needsReap) return;
    _needsReap = false;
    // Destroying a frame can run destructors that stop other routines; collect first.
    std::vector<Entry> dead;
    std::erase_if(_entries, [&](Entry& e) {
        if (e.stopped && !e.running) {
            dead.push_back(e);
            return true;
        }
        return false;
    });
    for (auto& e : dead)
        e.handle.destroy();
}

size_t RoutineScheduler::active() const {
    size_t n = 0;
    for (auto& e : _entries)
        n += !e.stopped;
    return n;
}

} // namespace Engine
