#pragma once
// The enemy's character model, below its Enemy: the figure with its ragdoll, slicer, colours,
// faces and accessories. It turns a cut or a knock-over into the enemy's death and the pieces'
// fall. Each cut piece carries its own copy, so PostSliceCharacter runs once per piece.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "game/enemies/Accessory.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyColors.h"
#include "game/enemies/EnemyReaction.h"
#include "game/enemies/EnemyWeapon.h"
#include "game/weapon/ISliceableCharacter.h"
#include "game/weapon/RagdollHolder.h"

namespace Vantor {

class EnemyCharacter : public Engine::Component, public ISliceableCharacter {
    DR_COMPONENT(EnemyCharacter)
public:
    // Authored. An empty perfectTrigger takes the head volume of the figure's ragdoll.
    Engine::Ref<Engine::GameObject> perfectTriggerPrefab;
    Engine::Ref<Engine::Collider> perfectTrigger;
    Engine::Ref<EnemyColors> enemyColors;
    Engine::Ref<EnemyReactionFace> enemyReactionFace;
    Engine::Ref<RagdollHolder> ragdollHolder;

    void Inject(Engine::Injector& injector) override;
    void Awake() override;

    void PostSliceCharacter(bool isBottomBodyPart) override;
    void KillCharacter(float force, const Engine::Vector3& forceDir);
    // Animation and the model's own collider gone, parts solid, bodies dynamic and asleep.
    void MakeRagdoll();
    void BodySleep();

    Engine::Collider* PerfectTrigger();
    Enemy* GetEnemy() const { return _enemy.get(); }
    EnemyWeaponBase* ActiveWeapon() const { return _activeWeapon.get(); }

    // Authoring checks (discrail-author enemy-* commands).
    void GetThisReferences();
    bool HasComponents() const;
    bool HasRagdoll() const;
    void SetupRagdoll();
    void UpdateReferences();

private:
    Engine::Ref<Enemy> _enemy;
    Engine::Ref<EnemyWeaponBase> _activeWeapon;
    std::vector<Engine::Ref<AccessoryPicker>> _accessoryPickers;
};

} // namespace Vantor
