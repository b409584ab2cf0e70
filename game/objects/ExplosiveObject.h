#pragma once
// An explosive barrel. The disc sets it off (DoAction): every enemy within `radius` goes down as
// a ragdoll thrown away from it, and the barrel is replaced by its debris (ExplodingObject), whose
// pieces are scattered and stay in the scene.
#include <vector>

#include "engine/core/Component.h"
#include "engine/di/SignalBus.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/objects/IActionableObject.h"

namespace Vantor {

class ExplodingObject : public Engine::Component {
    DR_COMPONENT(ExplodingObject)
public:
    // A random push of up to 10 along each axis on every piece.
    void Explode();
    // Fills brokenPieces with every rigid body of the object and its children (an authoring step).
    void GetRefs();

    std::vector<Engine::Ref<Engine::Rigidbody>> brokenPieces;
};

class ExplosiveObject : public Engine::Component, public IActionableObject {
    DR_COMPONENT(ExplosiveObject)
public:
    void Inject(Engine::Injector& injector) override;
    void DoAction() override;
    // enemies = every enemy of the loaded scenes within radius, now.
    void ForceAddEnemies();
    bool Exploded() const { return _exploded; }

    Engine::Ref<ExplodingObject> explodingObject;
    std::vector<Engine::Ref<Enemy>> enemies;
    float radius = 5.0f;

private:
    Engine::SignalBus* _signalBus = nullptr;
    bool _exploded = false;
};

} // namespace Vantor
