/*
 * Steps, completes, kills and frees tweens held in a slot table, with a second list of raw
 * pointers to the roots. Update walks the roots by index, MarkDead flags those that end, and
 * FreeDead, run once at the end of Update, releases their memory and raises the slot generation so
 * that Get refuses old handles. Kill and Complete also end in MarkDead, so a pointer stays valid
 * while callbacks run. Until FreeDead compacts it, the root list may still hold dead or nested
 * tweens, which is why its walks test alive and parent.
 */
#include "engine/tween/TweenStore.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine::TweenDetail {

Store::~Store() {
    // The world is going: tweens end without callbacks, since their targets are already gone.
    for (auto& s : _slots)
        if (s.core) s.core->alive = false;
}

// A reused slot keeps the generation that Free raised, so handles to its former tween stay
// invalid.
void Store::Adopt(std::unique_ptr<Core> core) {
    uint32_t slot;
    if (!_free.empty()) {
        slot = _free.back();
        _free.pop_back();
    } else {
        slot = static_cast<uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    core->slot = slot;
    core->store = this;
    core->ease = defaultEase;
    // The raw pointer has to be taken before the move below empties `core`.
    _roots.push_back(core.get());
    _slots[slot].core = std::move(core);
}

// A slot freed at generation 1 moves to 2, so an old handle with generation 1 gets null even when
// a new tween sits there.
Core* Store::Get(uint32_t slot, uint32_t generation) const {
    if (slot >= _slots.size()) return nullptr;
    const Slot& s = _slots[slot];
    if (s.generation != generation || !s.core || !s.core->alive) return nullptr;
    return s.core.get();
}

void Store::Update(float deltaTime, float unscaledDeltaTime) {
    // Tweens created by callbacks during this walk get their first step next frame.
    const size_t count = _roots.size();
    // Walked by index because a callback may append to _roots and reallocate it, which would break
    // iterators.
    for (size_t i = 0; i < count; ++i) {
        Core* c = _roots[i];
        if (!c->alive || c->parent || !c->playing || c->completed) continue;
        c->Advance(c->unscaled ? unscaledDeltaTime : deltaTime);
        // The step may have run callbacks that killed or nested this tween, so its state is read
        // again.
        if (c->alive && c->completed && c->autoKill && !c->parent) MarkDead(*c, true);
    }
    FreeDead();
}

void Store::Kill(Core& core, bool complete) {
    if (!core.alive) return;
    if (core.parent) {
        Log::Warning(
            "Tween: a tween inside a sequence is killed with its sequence; kill the sequence instead");
        return;
    }
    // Completing runs first and may already have marked the tween dead through autoKill; the
    // second test keeps it from being killed twice.
    if (complete && !core.completed) {
        Complete(core);
        if (!core.alive) return;
    }
    MarkDead(core, true);
}

void Store::KillSilently(Core& core) {
    if (!core.alive) return;
    MarkDead(core, false);
}

void Store::Complete(Core& core) {
    if (!core.alive || core.completed) return;
    if (core.parent) {
        Log::Warning(
            "Tween: a tween inside a sequence completes with its sequence; complete the sequence instead");
        return;
    }
    // With a yoyo that has done 1 loop, k is 2, which would end on the start value, so it becomes
    // 3; with 2 loops done, k is 3 and stays. This must precede FullDuration below, since the
    // tween has to be finite by then.
    if (core.loops < 0) {
        // An endless tween completes at the end of its current loop, on the end value even when yoyoing.
        int64_t k = core.CompletedLoops() + 1;
        if (core.loopType == LoopType::Yoyo && k % 2 == 0) ++k;
        core.loops = static_cast<int>(std::min<int64_t>(k, 1 << 30));
    }
    core.delayElapsed = core.delay;
    core.Goto(core.FullDuration(), true);
    if (core.alive && core.completed && core.autoKill) MarkDead(core, true);
}

// Setting the parent makes the root walks skip the child at once; its stale entry in _roots goes
// at the next FreeDead. The slot still owns its memory.
void Store::Nest(Core& child, SequenceCore& parent) {
    child.parent = &parent;
    _compact = true;
}

void Store::MarkDead(Core& core, bool fireOnKill) {
    if (!core.alive) return;
    // Cleared before any callback, so an OnKill that kills the same tween again returns at once.
    core.alive = false;
    // Children go first and quietly with a quiet kill, with their own OnKill otherwise.
    if (core.IsSequence()) {
        for (auto& item : static_cast<SequenceCore&>(core).items)
            if (item.tween) MarkDead(*item.tween, fireOnKill);
    }
    // Children are not listed, because Free reaches them through their sequence; listing them too
    // would free them twice.
    if (!core.parent) _dead.push_back(&core);
    if (fireOnKill && core.extras && core.extras->onKill) {
        // Moved out before the call, so it fires at most once and does not depend on extras while
        // it runs.
        auto call = std::move(core.extras->onKill);
        core.extras->onKill = nullptr;
        call();
    }
}

void Store::FreeDead() {
    // Roots are filtered before anything is freed, since the test reads each tween.
    if (_compact || !_dead.empty())
        std::erase_if(_roots, [](const Core* c) { return !c->alive || c->parent; });
    _compact = false;
    if (_dead.empty()) return;
    // Freeing can run no callbacks, so the list cannot grow while it is walked.
    auto dead = std::move(_dead);
    _dead.clear();
    for (Core* c : dead)
        Free(*c);
}

// Children are freed first because the item list lives inside the sequence, and the slot number is
// copied because reset destroys `core`.
void Store::Free(Core& core) {
    if (core.IsSequence()) {
        for (auto& item : static_cast<SequenceCore&>(core).items)
            if (item.tween) Free(*item.tween);
    }
    uint32_t slot = core.slot;
    _slots[slot].generation++;
    _slots[slot].core.reset();
    _free.push_back(slot);
}

// Counts matching roots, so a sequence is one however many children it has. Memory stays until the
// next Update.
template <typename Pred>
int Store::KillWhere(Pred&& pred, bool complete) {
    int killed = 0;
    // Completion callbacks may start new tweens; those are not part of this kill.
    const size_t count = _roots.size();
    for (size_t i = 0; i < count; ++i) {
        Core* c = _roots[i];
        if (!c->alive || c->parent || !pred(*c)) continue;
        Kill(*c, complete);
        ++killed;
    }
    return killed;
}

int Store::KillAll(bool complete) {
    return KillWhere([](const Core&) { return true; }, complete);
}

int Store::KillAll(const Object* target, bool complete) {
    // A null target matches nothing here, rather than tweens without a target.
    if (!target) return 0;
    return KillWhere([target](const Core& c) { return c.MatchesTarget(target); }, complete);
}

int Store::KillById(std::string_view id, bool complete) {
    return KillWhere([id](const Core& c) { return c.extras && c.extras->id == id; }, complete);
}

bool Store::IsTweening(const Object* target, bool onlyPlaying) const {
    if (!target) return false;
    for (const Core* c : _roots) {
        if (!c->alive || c->parent || c->completed || !c->MatchesTarget(target)) continue;
        if (!onlyPlaying || c->playing) return true;
    }
    return false;
}

bool Store::IsTweening(std::string_view id) const {
    for (const Core* c : _roots)
        if (c->alive && !c->parent && !c->completed && c->extras && c->extras->id == id) return true;
    return false;
}

// Completed tweens kept alive with autoKill off count here, though IsTweening passes over them.
size_t Store::ActiveCount() const {
    size_t n = 0;
    for (const Core* c : _roots)
        if (c->alive && !c->parent) ++n;
    return n;
}

} // namespace Engine::TweenDetail
