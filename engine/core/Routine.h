#pragma once
// Frame-driven routines as C++20 coroutines. A routine belongs to a component, runs its first step
// inside StartRoutine, and resumes in the frame's routine phase once its wait is over:
//   co_await NextFrame{};                 next frame's routine phase
//   co_await WaitForSeconds{s};           s of scaled time (and at least one frame)
//   co_await WaitForSecondsRealtime{s};   s of unscaled time (and at least one frame)
//   co_await WaitUntil{pred}; co_await WaitWhile{pred};
//   co_await OtherRoutine();              runs it inline and resumes when it ends
// A routine ends with its component (destroy) and when its object is deactivated.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace Engine {

struct NextFrame {};
struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct WaitUntil {
    std::function<bool()> predicate;
};
struct WaitWhile {
    std::function<bool()> predicate;
};

enum class WaitKind : uint8_t { None, Frame, Scaled, Realtime, Until, While };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        WaitKind kind = WaitKind::None;
        double until = 0;   // scaled or real time at which the wait ends
        uint64_t frame = 0; // frame in which the routine suspended
        std::function<bool()> predicate;
        Handle child; // an awaited sub-routine, resumed in place of this one
        std::coroutine_handle<> continuation;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept {
                auto c = h.promise().continuation;
                return c ? c : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(WaitWhile w);

        struct ChildAwaiter {
            Handle child;
            bool await_ready() const noexcept { return !child || child.done(); }
            std::coroutine_handle<> await_suspend(Handle parent) noexcept {
                parent.promise().child = child;
                parent.promise().kind = WaitKind::None;
                child.promise().continuation = parent;
                return child;
            }
            void await_resume() noexcept {}
        };
        // The awaited routine object lives in the awaiting frame for the whole wait.
        ChildAwaiter await_transform(Routine&& r) { return ChildAwaiter{r._h}; }
        ChildAwaiter await_transform(Routine& r) { return ChildAwaiter{r._h}; }
    };

    Routine() = default;
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Done() const { return !_h || _h.done(); }
    Handle Release() { return std::exchange(_h, {}); }

private:
    void Reset() {
        if (_h) _h.destroy();
        _h = {};
    }
    Handle _h;
};

// Id of a started routine, for StopRoutine.
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

} // namespace Engine
