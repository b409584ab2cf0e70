/*
 * Keeps an enemy's current reaction and shows a matching face on its model. EnemyReaction raises
 * an event when activated; EnemyReactionFace finds it in Awake, listens while enabled, and can
 * also be told of a change directly, as EnemyCharacter does at death. Every change is stored first
 * and shown after a short delay.
 */
#include "game/enemies/EnemyReaction.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/Figure.h"

namespace Vantor {

using namespace Engine;

void EnemyReaction::Activate() {
    // Stored before the event goes out, so a listener that asks for the current reaction already
    // gets Normal.
    _reaction = Reaction::Normal;
    reactionChangeEvent.Invoke(Reaction::Normal);
}

// Raises no event, so the faces do not change from this call.
void EnemyReaction::Deactivate() { _reaction = Reaction::Hit; }

void EnemyReactionFace::Awake() {
    _enemyReaction = GetComponentInParent<EnemyReaction>(true);
    // With no faces authored, a figure on this object lends the three it builds on its head.
    if (normalRenderers.empty() && hitRenderers.empty() && dodgeRenderers.empty())
        if (auto* figure = GetComponent<Figure>()) {
            if (!figure->built()) figure->Build();
            if (Transform* head = figure->Bone(FigureBones::Head))
                if (Transform* face = head->Find("Face")) {
                    auto take = [face](const char* name, std::vector<Ref<GameObject>>& list) {
                        if (Transform* t = face->Find(name)) list.emplace_back(&t->gameObject());
                    };
                    take("Normal", normalRenderers);
                    take("Hit", hitRenderers);
                    take("Happy", dodgeRenderers);
                }
        }
}

void EnemyReactionFace::OnEnable() {
    // The listener captures this, so OnDisable has to remove it by its token.
    if (EnemyReaction* r = _enemyReaction.get())
        _token = r->reactionChangeEvent.Add([this](Reaction reaction) { OnReactionChanged(reaction); });
}

void EnemyReactionFace::OnDisable() {
    if (EnemyReaction* r = _enemyReaction.get()) r->reactionChangeEvent.Remove(_token);
    _token = 0;
}

void EnemyReactionFace::Start() {
    ReactionsOff();
    if (GameObject* face = GetRenderer(normalRenderers)) face->SetActive(true);
}

void EnemyReactionFace::ReactionsOff() {
    for (auto* list : {&normalRenderers, &hitRenderers})
        for (auto& face : *list)
            if (face) face->SetActive(false);
}

GameObject* EnemyReactionFace::GetRenderer(const std::vector<Ref<GameObject>>& renderers) const {
    if (renderers.empty()) return nullptr;
    if (renderers.size() == 1) return renderers[0].get();
    return renderers[Random::Range(0, static_cast<int>(renderers.size()))].get();
}

void EnemyReactionFace::OnReactionChanged(Reaction r) {
    _reaction = r;
    // The delayed call reads the stored reaction when it runs, not the value passed here.
    Invoke("ReactionChangeDelayed", 0.05f, [this] { ReactionChangeDelayed(); });
}

void EnemyReactionFace::ReactionChangeDelayed() {
    switch (_reaction) {
    case Reaction::None:
        ReactionsOff();
        break;
    // Start has already shown a calm face, so the announcement on activation does not pick
    // another.
    case Reaction::Normal:
        break;
    case Reaction::Hit:
        // Without hurt faces the current one stays on, so the head is not left blank.
        if (!hitRenderers.empty()) {
            ReactionsOff();
            if (GameObject* face = GetRenderer(hitRenderers)) face->SetActive(true);
        }
        break;
    case Reaction::Happy:
        if (!dodgeRenderers.empty()) {
            ReactionsOff();
            if (GameObject* face = GetRenderer(dodgeRenderers)) face->SetActive(true);
        }
        break;
    default:
        Log::Error("EnemyReactionFace: unknown reaction " + std::to_string(static_cast<int>(_reaction)));
        break;
    }
}

} // namespace Vantor
