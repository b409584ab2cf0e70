#pragma once
// Working state a copy starts afresh with: Instantiate copies components, and a running tween or
// routine handle copied into the clone would still name the original's animation (the clone
// would kill or restart it). Reads and writes like the value it wraps.
#include <utility>

namespace Vantor {

template <typename T>
class Fresh {
public:
    Fresh() = default;
    Fresh(const Fresh&) {}
    Fresh& operator=(const Fresh&) { return *this; }
    Fresh& operator=(T v) {
        _value = std::move(v);
        return *this;
    }
    T& operator*() { return _value; }
    const T& operator*() const { return _value; }
    T* operator->() { return &_value; }
    const T* operator->() const { return &_value; }

private:
    T _value{};
};

} // namespace Vantor
