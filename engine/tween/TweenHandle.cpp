/*
 * Playback controls, options and sequence building all work through a handle that holds a weak
 * store reference, a slot and a generation, and looks its tween up again when it is used. A handle
 * whose tween is gone does nothing or returns a neutral value such as 0 or false. Playback
 * controls turn away nested tweens, while options write into the core directly. The sequence
 * builders check the sequence and then the child, nest the child in the store and add an item at a
 * computed time, which has to happen before the sequence first plays.
 */
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenStore.h"

namespace Engine {

using TweenDetail::Core;
using TweenDetail::SequenceCore;

namespace {
const Core* RootOf(const Core* c) {
    while (c->parent)
        c = c->parent;
    return c;
}

// Playback controls belong to the outermost sequence; a nested tween only follows it.
Core* Controllable(Core* c, const char* what) {
    // A null core passes through without a warning, so callers need one null test for both a dead
    // tween and a nested one.
    if (c && c->parent) {
        Log::WarningF("Tween: {} on a tween inside a sequence does nothing; call it on the sequence", what);
        return nullptr;
    }
    return c;
}

float SafeSeconds(float s) { return std::isfinite(s) && s > 0 ? s : 0.0f; }
} // namespace

Core* TweenHandle::Resolve() const {
    auto store = _store.lock();
    // The store is locked for this call alone, so callers use the raw pointer at once and never
    // keep it.
    return store ? store->Get(_slot, _generation) : nullptr;
}

void TweenHandle::Bind(Core& core) {
    _store = core.store->weak_from_this();
    _slot = core.slot;
    _generation = core.store->Generation(core.slot);
}

bool TweenHandle::IsActive() const { return Resolve() != nullptr; }

// A nested tween has its own completed flag, but pausing reaches the root alone, so both are
// consulted. A child that has finished inside a running sequence reports false, and an unfinished
// child of a paused one does too.
bool TweenHandle::IsPlaying() const {
    const Core* c = Resolve();
    if (!c || c->completed) return false;
    const Core* root = RootOf(c);
    return root->playing && !root->completed;
}

bool TweenHandle::IsComplete() const {
    const Core* c = Resolve();
    return c && c->completed;
}

float TweenHandle::Duration(bool includeLoops) const {
    const Core* c = Resolve();
    if (!c) return 0;
    return static_cast<float>(includeLoops ? c->FullDuration() : c->duration);
}

float TweenHandle::Elapsed(bool includeLoops) const {
    const Core* c = Resolve();
    if (!c || !c->applied) return 0;
    // With a zero duration there is no loop to subtract, so the position itself is the answer.
    if (includeLoops || c->duration <= 0) return static_cast<float>(c->position);
    // With a 1 s loop, position 2.5 and two completed loops this gives 0.5.
    double local = c->position - static_cast<double>(c->CompletedLoops()) * c->duration;
    // At the end of three 1 s loops the subtraction could give 3 - 3 = 0, so a completed tween
    // reports the whole loop, 1.
    if (c->completed) local = c->duration;
    return static_cast<float>(local);
}

int TweenHandle::CompletedLoops() const {
    const Core* c = Resolve();
    return c ? static_cast<int>(c->CompletedLoops()) : 0;
}

int TweenHandle::Loops() const {
    const Core* c = Resolve();
    return c ? c->loops : 0;
}

// The static empty string gives the returned reference something to point at when there is no
// tween or no extras. Otherwise it refers into the tween's extras, so copy it if it must outlive
// the tween.
const std::string& TweenHandle::Id() const {
    static const std::string none;
    const Core* c = Resolve();
    return c && c->extras ? c->extras->id : none;
}

void TweenHandle::Play() {
    if (Core* c = Controllable(Resolve(), "Play")) c->playing = true;
}

void TweenHandle::Pause() {
    if (Core* c = Controllable(Resolve(), "Pause")) c->playing = false;
}

void TweenHandle::TogglePause() {
    if (Core* c = Controllable(Resolve(), "TogglePause")) c->playing = !c->playing;
}

void TweenHandle::Restart(bool includeDelay) {
    Core* c = Controllable(Resolve(), "Restart");
    if (!c) return;
    c->Goto(-1, false);
    // Even a silent Goto can run user setters, and one of those may kill this tween.
    if (!c->alive) return;
    c->completed = false;
    // Setting the elapsed delay to the full delay counts it as already waited out: with a delay of
    // 2, passing true waits 2 s again and passing false starts at once.
    c->delayElapsed = includeDelay ? 0 : c->delay;
    c->playing = true;
}

// Takes the same steps as Restart but leaves the tween paused before its start.
void TweenHandle::Rewind(bool includeDelay) {
    Core* c = Controllable(Resolve(), "Rewind");
    if (!c) return;
    c->Goto(-1, false);
    if (!c->alive) return;
    c->completed = false;
    c->delayElapsed = includeDelay ? 0 : c->delay;
    c->playing = false;
}

void TweenHandle::Complete() {
    if (Core* c = Controllable(Resolve(), "Complete")) c->store->Complete(*c);
}

void TweenHandle::Goto(float seconds, bool andPlay) {
    Core* c = Controllable(Resolve(), "Goto");
    if (!c) return;
    c->delayElapsed = c->delay;
    // Bad or negative input becomes 0 rather than staying negative, because a negative target
    // would rewind to before the start instead of applying the start of the first loop.
    c->Goto(std::isfinite(seconds) && seconds > 0 ? seconds : 0.0, false);
    if (!c->alive) return;
    c->playing = andPlay;
    // A jump to the end, such as 5 s on a 2 s tween, is clamped and may complete it, so auto-kill
    // is honoured here whatever `andPlay` says.
    if (c->completed && c->autoKill) c->store->Kill(*c, false);
}

void TweenHandle::Kill(bool complete) {
    // Unlike the playback controls, this skips the nesting check and hands a nested tween to the
    // store as well.
    if (Core* c = Resolve()) c->store->Kill(*c, complete);
}

bool TweenHandle::SameAs(const TweenHandle& other) const { return Resolve() == other.Resolve(); }

// ---- options ----

void TweenHandle::ApplyDelay(float seconds) {
    Core* c = Resolve();
    if (!c) return;
    // AddChild has already counted the delay in the item's span, so a later change would disagree
    // with the timeline.
    if (c->parent) {
        Log::Warning("Tween: SetDelay after the tween went into a sequence does nothing; set it before");
        return;
    }
    if (c->applied) return; // already running: its delay is behind it
    c->delay = SafeSeconds(seconds);
}

void TweenHandle::ApplyEase(Ease ease, float param, float period) {
    Core* c = Resolve();
    if (!c) return;
    c->ease = ease;
    c->easeParam = param;
    c->easePeriod = period;
    // Drops a curve set earlier, so that the ease named last is the one in force.
    if (c->extras) c->extras->customEase = nullptr;
}

void TweenHandle::ApplyEaseCurve(std::function<float(float)> curve) {
    if (Core* c = Resolve()) c->GetExtras().customEase = std::move(curve);
}

void TweenHandle::ApplyLoops(int loops, LoopType type) {
    Core* c = Resolve();
    if (!c) return;
    if (c->parent) {
        Log::Warning("Tween: SetLoops after the tween went into a sequence does nothing; set it before");
        return;
    }
    // Any negative count means for ever and 0 means one loop: -3 becomes -1, 0 becomes 1, 4 stays
    // 4.
    c->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    c->loopType = type;
}

void TweenHandle::ApplyUpdate(bool independentOfTimeScale) {
    if (Core* c = Resolve()) c->unscaled = independentOfTimeScale;
}

void TweenHandle::ApplyRelative(bool relative) {
    if (Core* c = Resolve()) c->relative = relative;
}

void TweenHandle::ApplyAutoKill(bool autoKill) {
    if (Core* c = Resolve()) c->autoKill = autoKill;
}

void TweenHandle::ApplyId(std::string id) {
    if (Core* c = Resolve()) c->GetExtras().id = std::move(id);
}

void TweenHandle::ApplyTarget(Object* target) {
    if (Core* c = Resolve()) c->SetTarget(target);
}

void TweenHandle::ApplyFrom(bool relative) {
    Core* c = Resolve();
    if (!c) return;
    // MakeFrom sets `startupDone` without `applied`, which is how a second From is caught.
    // Sequences are let through so that their MakeFrom refuses and the more fitting warning below
    // is logged.
    if (c->applied || (c->startupDone && !c->IsSequence())) {
        Log::Warning("Tween: From on a tween that has started (or is already a From tween) does nothing");
        return;
    }
    // MakeFrom calls the getter and setter immediately, so a destroyed target has to be ruled out
    // first.
    if (c->TargetLost()) {
        c->store->KillSilently(*c);
        return;
    }
    if (!c->MakeFrom(relative)) Log::Warning("Tween: From works on value tweens only");
}

void TweenHandle::ApplyCallback(std::function<void()> TweenDetail::Extras::*slot, std::function<void()> fn) {
    if (Core* c = Resolve()) c->GetExtras().*slot = std::move(fn);
}

// ---- sequences ----

Sequence Sequence::Create() {
    auto* core = TweenManager::Current().store()->Create<SequenceCore>();
    // A sequence's timeline runs straight unless it is given an ease of its own.
    core->ease = Ease::Linear;
    Sequence s;
    s.Bind(*core);
    return s;
}

SequenceCore* Sequence::Editable() const {
    Core* c = Resolve();
    if (!c) {
        Log::Warning("Sequence: adding to a sequence that is no longer active does nothing; "
                     "build a sequence in the frame it is created");
        return nullptr;
    }
    // The cast relies on a Sequence handle being bound to a SequenceCore, as Create does.
    auto* seq = static_cast<SequenceCore*>(c);
    DR_ASSERT(!seq->Locked(), "a sequence is fixed once it has played: build it completely in the frame "
                              "it is created, before its first step");
    DR_ASSERT(!seq->parent, "a sequence inside another sequence is fixed: finish building it before "
                            "adding it to the outer one");
    return seq;
}

// Call this after Editable has succeeded, since the store check below dereferences the sequence's
// own core.
Core* Sequence::Child(const TweenHandle& tween) const {
    Core* c = tween.Resolve();
    if (!c) {
        Log::Warning("Sequence: a tween that is no longer active cannot be added");
        return nullptr;
    }
    DR_ASSERT(c != Resolve(), "a sequence cannot contain itself");
    DR_ASSERT(c->store == Resolve()->store, "a sequence can only hold tweens of its own world");
    DR_ASSERT(!c->parent, "a tween can be in one sequence only: create another tween for the second one");
    DR_ASSERT(!c->applied && c->delayElapsed == 0,
              "only a tween that has not started can go into a sequence: add it in the frame it is created");
    // An endless child would have no finite span, leaving no end at which to append the next item.
    if (c->loops < 0) {
        Log::Warning("Sequence: a tween looping for ever cannot be nested; it plays one loop");
        c->loops = 1;
    }
    return c;
}

namespace {
void AddChild(SequenceCore& seq, Core& child, double at) {
    seq.store->Nest(child, seq);
    // The item starts at `at` with the delay inside its span: delay 0.5 and two loops of 1 s take
    // 2.5 s.
    seq.Add(at, &child, {}, child.delay + child.FullDuration());
}
} // namespace

Sequence& Sequence::Append(const TweenHandle& tween) {
    SequenceCore* seq = Editable();
    if (!seq) return *this;
    if (Core* c = Child(tween)) AddChild(*seq, *c, seq->duration);
    return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
    SequenceCore* seq = Editable();
    if (!seq) return *this;
    // Starts together with the item added last: after a 1 s and then a 2 s tween are appended, the
    // joined one starts at 1, not at 3.
    if (Core* c = Child(tween)) AddChild(*seq, *c, seq->lastStart);
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const TweenHandle& tween) {
    SequenceCore* seq = Editable();
    if (!seq) return *this;
    if (Core* c = Child(tween)) AddChild(*seq, *c, SafeSeconds(atSeconds));
    return *this;
}

Sequence& Sequence::Prepend(const TweenHandle& tween) {
    SequenceCore* seq = Editable();
    if (!seq) return *this;
    if (Core* c = Child(tween)) {
        // Shifting comes before adding, or the new child would be moved too. It also waits until
        // the child is accepted, so a refused tween leaves no gap.
        seq->Shift(c->delay + c->FullDuration());
        AddChild(*seq, *c, 0);
    }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // An interval is an item with neither tween nor callback, just a span that pushes the end
    // back.
    if (SequenceCore* seq = Editable()) seq->Add(seq->duration, nullptr, {}, SafeSeconds(seconds));
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (SequenceCore* seq = Editable()) {
        seq->Shift(SafeSeconds(seconds));
        seq->Add(0, nullptr, {}, SafeSeconds(seconds));
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    // Callbacks have no span, so two appended in a row share the same time.
    if (SequenceCore* seq = Editable(); seq && fn) seq->Add(seq->duration, nullptr, std::move(fn), 0);
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    if (SequenceCore* seq = Editable(); seq && fn)
        seq->Add(SafeSeconds(atSeconds), nullptr, std::move(fn), 0);
    return *this;
}

Sequence& Sequence::PrependCallback(std::function<void()> fn) {
    // No shift is needed, as a callback takes up no time.
    if (SequenceCore* seq = Editable(); seq && fn) seq->Add(0, nullptr, std::move(fn), 0);
    return *this;
}

} // namespace Engine
