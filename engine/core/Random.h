#pragma once
// The shared seeded random generator. Range(int, int) excludes its upper bound (and returns the
// lower one when the range is empty); Range(float, float) includes both ends.
#include <cstdint>

namespace Engine {

class Random {
public:
    static void InitState(uint64_t seed);
    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float value(); // 0..1 inclusive
    static uint64_t seed();
};

} // namespace Engine
