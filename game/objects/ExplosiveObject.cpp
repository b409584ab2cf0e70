/*
 * Turns one DoAction into a whole blast: it gathers the enemies in range, fires the explosion
 * signal, throws each enemy as a ragdoll, spawns the debris and removes the barrel. The debris is
 * a separate object whose own Explode scatters the pieces.
 */
#include "game/objects/ExplosiveObject.h"

#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/flow/Signals.h"
#include "game/objects/RagdollKill.h"

namespace Vantor {

using namespace Engine;
using Korvel::GameSignals;

void ExplodingObject::Explode() {
    for (auto& piece : brokenPieces) {
        if (!piece) continue;
        Vector3 push(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f));
        piece->AddForce(push * 10.0f);
    }
}

void ExplodingObject::GetRefs() {
    brokenPieces.clear();
    for (auto* rb : GetComponentsInChildren<Rigidbody>(true))
        brokenPieces.emplace_back(rb);
}

void ExplosiveObject::Inject(Injector& injector) { _signalBus = injector.TryResolve<SignalBus>(); }

void ExplosiveObject::ForceAddEnemies() {
    enemies.clear();
    Vector3 here = transform().position();
    for (Enemy* e : world().FindObjectsOfType<Enemy>())
        if (Math::Distance(e->transform().position(), here) <= radius) enemies.emplace_back(e);
}

void ExplosiveObject::DoAction() {
    // The barrel is gone at the end of this frame; a second disc touching it before then must not
    // blow it up twice.
    if (_exploded) return;
    _exploded = true;
    // Replaces whatever the list held, so the blast hits those in range at this moment.
    ForceAddEnemies();
    Vector3 here = transform().position();
    if (_signalBus) _signalBus->Fire(GameSignals::ExplosionSignal{here});
    for (auto& enemy : enemies) {
        if (!enemy) continue;
        Vector3 away = enemy->transform().position() - here;
        // The length turns the offset into a unit direction: (3, 0, 4) has length 5 and gives
        // (0.6, 0, 0.8). Near zero the division would fail, hence the threshold.
        float length = Math::Magnitude(away);
        // An enemy standing in the barrel's centre is thrown upwards.
        Vector3 direction = length > 1e-5f ? away / length : Math::Up;
        KillAsRagdoll(*enemy, 20.0f, direction);
    }
    if (explodingObject) {
        // The debris is instantiated on its own, not under the barrel, so destroying the barrel
        // below leaves it in the scene.
        GameObject* debris = world().Instantiate(explodingObject->gameObject(), here, transform().rotation());
        if (auto* exploding = debris->GetComponent<ExplodingObject>()) exploding->Explode();
    }
    world().Destroy(&gameObject());
}

} // namespace Vantor
