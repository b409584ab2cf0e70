/*
 * Moves a hovering enemy with two separate motions: a looping tween bobs its local height, and a
 * coroutine carries it between random points. Start records the position those points are offset
 * from; DoPanRoutine starts Pan, which queues DoPanRoutine again after an arrival. Both check
 * _canMove, which Deactivate clears and nothing here sets again.
 */
#include "game/enemies/EnemySaucerMover.h"

#include "engine/content/JsonRead.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Vantor {

using namespace Engine;

void BoxBounds::FromJson(JsonReader& r) { r.Field("center", center).Field("size", size); }

void EnemySaucerMover::Start() {
    _startPos = transform().position();
    float y = transform().localPosition().y;
    _tween = Tween::LocalMoveY(transform(), y + 1, 1.0f).SetLoops(-1, LoopType::Yoyo);
}

void EnemySaucerMover::Deactivate() {
    _tween.Kill(false);
    _canMove = false;
}

void EnemySaucerMover::DoPanRoutine() {
    if (_canMove) StartRoutine(Pan());
}

// The result is relative to what the caller adds (Pan adds _startPos): with center 0 and a size of
// 4 on an axis, that axis falls between -2 and 2.
Vector3 EnemySaucerMover::GetRandomPointInsideCollider(const BoxBounds& box) {
    Vector3 half = box.size * 0.5f;
    return box.center + Vector3(Random::Range(-half.x, half.x), Random::Range(-half.y, half.y),
                                Random::Range(-half.z, half.z));
}

Routine EnemySaucerMover::Pan() {
    // A box too small to hold two points 5 apart would spin here for ever; after many draws the
    // farthest candidate seen is taken instead.
    Vector3 best = _startPos + GetRandomPointInsideCollider(bounds);
    float bestDistance = glm::distance(best, _toPos);
    for (int tries = 0; bestDistance < 5 && tries < 256; ++tries) {
        Vector3 candidate = _startPos + GetRandomPointInsideCollider(bounds);
        float d = glm::distance(candidate, _toPos);
        if (d > bestDistance) best = candidate, bestDistance = d;
    }
    _toPos = best;
    float t = Time::time();
    const float deadline = t + 2.0f;
    while (glm::distance(transform().position(), _toPos) > 1) {
        if (!_canMove) co_return;
        t += Time::deltaTime();
        // At the default speed of 5, 2 seconds cover about 10 units. A farther point is dropped
        // here and a new Pan picks another at once, without the half-second rest.
        if (t > deadline) {
            if (_canMove) StartRoutine(Pan());
            co_return;
        }
        Vector3 p = transform().position();
        Vector3 to = _toPos - p;
        float step = Time::deltaTime() * moveSpeed;
        float len = glm::length(to);
        // The loop condition keeps len above 1, so the division cannot meet zero. A step longer
        // than the way left lands on the point instead of passing it.
        transform().SetPosition(len <= step ? _toPos : p + to / len * step);
        co_await NextFrame{};
    }
    Invoke("DoPanRoutine", 0.5f, [this] { DoPanRoutine(); });
}

void EnemySensor::Deactivate() {
    if (Collider* c = touchCollider.get()) Engine::Destroy(c->gameObject());
}

} // namespace Vantor
