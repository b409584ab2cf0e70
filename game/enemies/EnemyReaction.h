#pragma once
// Faces that react: EnemyReaction (a feature on the enemy's root) announces the calm face when
// the enemy wakes; EnemyReactionFace (on the character model) swaps face meshes a moment after
// each change, so a change made twice in quick succession shows the last one.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/enemies/IEnemyFeature.h"

namespace Vantor {

class EnemyReaction : public Engine::Component, public IEnemyFeature {
    DR_COMPONENT(EnemyReaction)
public:
    enum class Reaction : int32_t { None = 0, Normal = 1, Hit = 2, Happy = 3 };

    void Activate() override;
    void Deactivate() override;
    Reaction CurrentReaction() const { return _reaction; }

    Engine::Event<Reaction> reactionChangeEvent;

private:
    Reaction _reaction = Reaction::None;
};

class EnemyReactionFace : public Engine::Component {
    DR_COMPONENT(EnemyReactionFace)
public:
    using Reaction = EnemyReaction::Reaction;

    // Authored: calm faces, hurt faces, and the faces shown for Happy.
    std::vector<Engine::Ref<Engine::GameObject>> normalRenderers;
    std::vector<Engine::Ref<Engine::GameObject>> hitRenderers;
    std::vector<Engine::Ref<Engine::GameObject>> dodgeRenderers;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    void OnReactionChanged(Reaction r);
    void ReactionsOff();
    // None for an empty list, the only entry of a list of one, else a random entry.
    Engine::GameObject* GetRenderer(const std::vector<Engine::Ref<Engine::GameObject>>& renderers) const;
    void ReactionChangeDelayed();

    Reaction CurrentReaction() const { return _reaction; }

private:
    Engine::Ref<EnemyReaction> _enemyReaction;
    Reaction _reaction = Reaction::Normal;
    Engine::Event<Reaction>::Token _token = 0;
};

} // namespace Vantor
