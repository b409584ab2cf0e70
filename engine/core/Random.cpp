/*
 * One generator, made on first use, feeds both Range overloads and value(), so each draw moves the
 * sequence on for every caller until InitState restarts it.
 */
#include "engine/core/Random.h"

#include <random>

namespace Engine {
namespace {
struct RandomState {
    uint64_t seed = 0x5eed;
    std::mt19937_64 engine{0x5eed};
};
RandomState& State() {
    static RandomState s;
    return s;
}
} // namespace

void Random::InitState(uint64_t seed) {
    State().seed = seed;
    State().engine.seed(seed);
}

uint64_t Random::seed() { return State().seed; }

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range draws nothing and leaves the sequence where it was. Range(2, 5) can give 2, 3
    // or 4.
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(State().engine);
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    return minInclusive + (maxInclusive - minInclusive) * value();
}

float Random::value() {
    // 24 random bits map exactly onto floats in 0..1 with both ends reachable.
    uint64_t bits = State().engine() >> 40;
    // The largest draw, 16777215, divides by itself to give exactly 1.
    return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1);
}

} // namespace Engine
