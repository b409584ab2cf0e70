#include "game/autoplay/AutoplayBot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/rope/Rope.h"
#include "engine/sdk/AdMediationSdk.h"
#include "engine/sdk/ReviewService.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/EnemyMover.h"
#include "game/enemies/EnemySaucerMover.h"
#include "game/enemies/EnemyShootable.h"
#include "game/enemies/EnemyShooter.h"
#include "game/enemies/Victim.h"
#include "game/flow/GameConfig.h"
#include "game/flow/GameRoot.h"
#include "game/flow/LevelManagerBase.h"
#include "game/flow/LoadUI.h"
#include "game/items/GiftBoxUI.h"
#include "game/objects/ExplosiveObject.h"
#include "game/objects/Keys.h"
#include "game/objects/Portal.h"
#include "game/objects/Ropes.h"
#include "game/objects/Shield.h"
#include "game/player/Player.h"
#include "game/player/PlayerHand.h"
#include "game/services/RewardedVideoButtonsUI.h"
#include "game/weapon/WeaponShooter.h"

namespace Korvel::Autoplay {

using namespace Engine;

const char* BotName(BotKind kind) { return kind == BotKind::Sky ? "sky" : "smart"; }

std::optional<BotKind> ParseBotKind(const std::string& name) {
    if (name == "smart") return BotKind::Smart;
    if (name == "sky") return BotKind::Sky;
    return std::nullopt;
}

namespace {

constexpr LayerMask kDiscLayerMask = 1 << 8;
constexpr int kSliceableLayer = 9;
// A tap on the interface waits for the screen to answer before the next one.
constexpr double kButtonPause = 0.35;
// Runners strike from this far (the square root of their reach test).
const float kRunnerReach = std::sqrt(45.0f);

template <typename T>
T* InParents(Transform* t) {
    return t ? t->gameObject().GetComponentInParent<T>(true) : nullptr;
}

bool Live(const GameObject& go) { return go.activeInHierarchy() && !go.IsDestroying(); }

// Distance from `p` to the segment a-b.
float SegmentDistance(const Vector3& p, const Vector3& a, const Vector3& b) {
    Vector3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

} // namespace

AutoplayBot::AutoplayBot(BotKind kind, uint64_t seed) : _kind(kind), _rng(seed ^ 0xB07B07B07ull) {}

std::optional<BotTap> AutoplayBot::Think(World& world) {
    const double now = world.time().realtime;
    if (now - _lastTap < 2 * world.time().unscaledDeltaTime + 1e-6) return std::nullopt; // a tap is landing
    // Adverts and the rating prompt sit over everything: they come first, as for a player.
    if (auto* ads = world.FindSubsystem<Sdk::LocalAdMediationSdk>(); ads && ads->showingFormat()) {
        if (!ads->closeAvailable() || !ads->showingObject()) return std::nullopt;
        // A rewarded video is watched to its end; an interstitial is closed as soon as it lets go.
        if (ads->showingFormat() == Sdk::AdFormat::Rewarded && ads->secondsLeft() > 0) return std::nullopt;
        for (auto* b : ads->showingObject()->GetComponentsInChildren<UI::Button>(false))
            if (b->gameObject().name() == "Close") return TapButton(world, b, "Close");
        return std::nullopt;
    }
    if (auto* review = world.FindSubsystem<Sdk::LocalReviewService>(); review && review->dialogObject()) {
        for (auto* b : review->dialogObject()->GetComponentsInChildren<UI::Button>(false))
            if (b->gameObject().name() == "NotNow") return TapButton(world, b, "NotNow");
        return std::nullopt;
    }
    Scene& scene = world.ActiveScene();
    if (scene.handle() != _sceneSeen) {
        _sceneSeen = scene.handle();
        _manager = scene.FindObjectOfType<LevelManagerBase>(false);
    }
    LevelManagerBase* level = _manager.get();
    if (!level) {
        // A level's manager may wake a frame after its scene shows.
        _sceneSeen = 0;
        return std::nullopt;
    }
    if (scene.handle() != _levelHandle) {
        // A new level: nothing learnt in the last one applies.
        _levelHandle = scene.handle();
        _levelSeen = now;
        _player = scene.FindObjectOfType<Vantor::Player>(false);
        auto refs = [](auto found, auto& out) {
            out.clear();
            for (auto* c : found)
                out.emplace_back(c);
        };
        refs(world.FindObjectsOfType<Vantor::EnemiesTrigger>(true), _encounters);
        refs(world.FindObjectsOfType<Vantor::Victim>(true), _victims);
        refs(world.FindObjectsOfType<Vantor::ExplosiveObject>(true), _barrels);
        refs(world.FindObjectsOfType<Engine::Rope>(true), _ropes);
        refs(world.FindObjectsOfType<Vantor::LockedDoor>(true), _doors);
        _keys.clear();
        for (auto* k : world.FindObjectsOfType<Vantor::Key>(true))
            if (!k->GetComponentInParent<Vantor::KeysHolder>(true))
                _keys.emplace_back(k); // not the row on top
        _shots.clear();
        _shotsAt = -1;
        _tracks.clear();
        _covered.clear();
        _attempts.clear();
        _offers.clear();
        _rider = {};
        _lastThrow = -1e9;
        // The level's own numbers: a level may fly its discs faster or slower.
        _discSpeed = 20;
        _discRange = 40;
        if (auto* root = world.FindSubsystem<GameRoot>())
            if (auto* container = root->LevelContainer(scene))
                if (auto* config = container->TryResolve<GameConfig>())
                    _discSpeed = config->playerVariables.discSpeed;
    }
    auto* gameRoot = world.FindSubsystem<GameRoot>();
    if (auto* root = gameRoot ? gameRoot->loadUI() : nullptr;
        root && root->canvas && root->canvas->blocksRaycasts && root->canvas->alpha > 0.01f)
        return std::nullopt; // still behind the loading screen
    switch (level->GameState()) {
    case GameState::WaitingToStart:
        // A player takes a moment to look before the first tap.
        if (now - _levelSeen < 0.6) return std::nullopt;
        return Play(world, false);
    case GameState::Running:
        return Play(world, true);
    case GameState::Complete:
    case GameState::Fail:
        return Screens(world);
    }
    return std::nullopt;
}

std::optional<BotTap> AutoplayBot::TapButton(World& world, Object* object, const std::string& name) {
    auto* button = dynamic_cast<UI::Selectable*>(object);
    if (!button || !Live(button->gameObject()) || !button->interactable) return std::nullopt;
    auto* rect = button->gameObject().GetComponent<UI::RectTransform>();
    if (!rect) return std::nullopt;
    Vector3 c[4];
    rect->GetWorldCorners(c);
    Vector2 at{(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    if (at.x < 0 || at.y < 0 || at.x > Screen::width() || at.y > Screen::height()) return std::nullopt;
    // Only a button the pointer would really reach: nothing over it, its screen laid out and live.
    UI::RaycastResult top;
    if (!world.GetSubsystem<UI::UISystem>().Raycast(at, top) || top.handler != button) return std::nullopt;
    double now = world.time().realtime;
    if (now - _lastTap < kButtonPause) return std::nullopt;
    _lastTap = now;
    BotTap tap;
    tap.kind = BotTap::Kind::Button;
    tap.point = at;
    tap.what = name;
    tap.target = button;
    return tap;
}

std::optional<BotTap> AutoplayBot::Screens(World& world) {
    const double now = world.time().realtime;
    // Every offer on screen: a coin decides once per showing whether its video is watched.
    // The screens were made with the level (its canvas) or at boot (the gift box): they are
    // looked up once per outcome, hidden ones too, and only those showing are read each frame.
    if (_screensLevel != _levelHandle || _screensState != int(_manager->GameState())) {
        _screensLevel = _levelHandle;
        _screensState = int(_manager->GameState());
        std::vector<RewardedVideoButtonsUI*> sets;
        world.FindObjectsOfType(sets, true);
        std::sort(sets.begin(), sets.end(),
                  [](auto* a, auto* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        _offerSets.assign(sets.begin(), sets.end());
        std::vector<Items::GiftItemView*> views;
        world.FindObjectsOfType(views, true);
        _giftViews.assign(views.begin(), views.end());
    }
    for (auto& ref : _offerSets) {
        RewardedVideoButtonsUI* set = ref.get();
        if (!set || !Live(set->gameObject()) || set->showingRewardedVideo()) continue;
        bool claimUp = set->claimButton && Live(set->claimButton->gameObject());
        bool skipUp = set->cancelButton && Live(set->cancelButton->gameObject());
        if (!claimUp && !skipUp) continue;
        auto [it, fresh] = _offers.try_emplace(set->GetInstanceID());
        Offer& offer = it->second;
        if (fresh) {
            offer.watch = std::uniform_real_distribution<float>(0, 1)(_rng) < watchChance;
            offer.seenAt = now;
        }
        // A video that will not load in a few seconds is given up for the skip.
        bool claimReady = claimUp && set->claimButton->interactable;
        if (offer.watch && !claimReady && now - offer.seenAt > 4) offer.watch = false;
        if (offer.watch && claimReady && (offer.tappedAt < 0 || now - offer.tappedAt > 3)) {
            if (auto tap = TapButton(world, set->claimButton.get(), "Claim")) {
                offer.tappedAt = now;
                return tap;
            }
        }
        if (!offer.watch && skipUp) {
            if (auto tap = TapButton(world, set->cancelButton.get(), "Skip")) return tap;
        }
    }
    // The gift box with nothing left to earn goes on through its own button.
    for (auto& ref : _giftViews)
        if (Items::GiftItemView* v = ref.get();
            v && Live(v->gameObject()) && v->nextButton && Live(v->nextButton->gameObject()))
            if (auto tap = TapButton(world, v->nextButton.get(), "Next")) return tap;
    return std::nullopt;
}

void AutoplayBot::AddProps(World& world, std::vector<Candidate>& list) const {
    std::vector<Vector3> enemies, hostages;
    for (auto& ref : _encounters)
        if (auto* e = ref.get(); e && e->IsActive())
            for (auto& ref : e->Enemies())
                if (Vantor::Enemy* enemy = ref.get(); enemy && !enemy->IsDead())
                    enemies.push_back(enemy->transform().position());
    if (enemies.empty()) return;
    for (auto& ref : _victims)
        if (auto* v = ref.get(); v && v->GetVictimCharacter()) hostages.push_back(v->transform().position());
    auto nearest = [](const std::vector<Vector3>& points, const Vector3& p, bool flat) {
        float best = 1e9f;
        for (const Vector3& q : points) {
            Vector3 d = q - p;
            if (flat) d.y = 0;
            best = std::min(best, glm::length(d));
        }
        return best;
    };
    // A barrel takes everyone within its blast, hostages too.
    for (auto& ref : _barrels) {
        auto* b = ref.get();
        if (!b || !Live(b->gameObject())) continue;
        Vector3 p = b->transform().position();
        if (b->Exploded() || nearest(enemies, p, false) > b->radius * 0.8f) continue;
        if (nearest(hostages, p, false) < b->radius + 1.5f) continue;
        Candidate c{b, &b->transform(), "barrel", 50, false, true, p + Vector3(0, 0.6f, 0)};
        list.push_back(c);
    }
    // A rope's weight falls on what stands below it.
    for (auto& ref : _ropes) {
        auto* rope = ref.get();
        if (!rope || !Live(rope->gameObject())) continue;
        auto* connector = rope->gameObject().GetComponentInParent<Vantor::RopeConnector>(true);
        if (!connector) connector = rope->gameObject().GetComponentInChildren<Vantor::RopeConnector>(true);
        auto* weight = connector ? connector->ropeConnectedObject.get() : nullptr;
        if (!weight || weight->Released() || !rope->isBuilt() || rope->particleCount() < 2) continue;
        Vector3 w = weight->transform().position();
        if (nearest(enemies, w, true) > 2.0f || nearest(hostages, w, true) < 2.5f) continue;
        bool torn = false;
        for (const auto& e : rope->elements())
            torn = torn || e.torn;
        if (torn) continue;
        Vector3 mid = rope->ParticlePosition(rope->firstParticle() + rope->particleCount() / 2);
        Candidate c{rope, &rope->transform(), "rope", 51, false, true, mid};
        list.push_back(c);
    }
}

void AutoplayBot::AddKeysAndLocks(std::vector<Candidate>& list, const Vector3& rider) const {
    auto awake = [](Transform* t) {
        auto* encounter = InParents<Vantor::EnemiesTrigger>(t);
        return encounter && encounter->IsActive();
    };
    for (auto& ref : _keys) {
        Vantor::Key* key = ref.get();
        if (!key || key->Collected() || !Live(key->gameObject()) || !awake(&key->transform())) continue;
        Vector3 p = key->transform().position();
        float dist = glm::length(p - rider);
        if (dist > _discRange * 0.7f) continue;
        list.push_back({key, &key->transform(), "key", 30 + dist / 40, false, true, p});
    }
    for (auto& ref : _doors) {
        Vantor::LockedDoor* door = ref.get();
        if (!door || !door->WaitsForHits() || !door->lockMesh || !door->encounter ||
            !door->encounter->IsActive())
            continue;
        list.push_back({door, door->lockMesh.get(), "lock", 40, false, true, door->lockMesh->position()});
    }
}

void AutoplayBot::RefreshShots(World& world, double now) {
    // A shot flies slowly for seconds: finding new ones a few frames late costs nothing.
    if (_shotsAt >= 0 && now - _shotsAt < 0.06) return;
    _shotsAt = now;
    _shots.clear();
    // Shots are made as roots of the scene (EnemyWeapon), so the roots are all there is to look at.
    for (const auto& scene : world.Scenes()) {
        if (!scene->isLoaded()) continue;
        for (GameObject* root : scene->GetRootGameObjects())
            if (Live(*root))
                if (auto* shot = root->GetComponent<Vantor::EnemyShootable>()) _shots.emplace_back(shot);
    }
}

void AutoplayBot::TrackTargets(World& world, double now) {
    auto sample = [&](Object* o, const Vector3& p) {
        Track& t = _tracks[o->GetInstanceID()];
        if (t.time >= 0 && now > t.time) {
            Vector3 v = (p - t.position) / float(now - t.time);
            t.velocity = v;
        }
        t.position = p;
        t.time = now;
    };
    if (_player) {
        Vector3 p = _player->transform().position();
        if (_rider.time >= 0 && now > _rider.time)
            _rider.velocity = (p - _rider.position) / float(now - _rider.time);
        _rider.position = p;
        _rider.time = now;
    }
    for (auto& e : _encounters) {
        if (!e || !e->IsActive()) continue;
        for (auto& ref : e->Enemies())
            if (Vantor::Enemy* enemy = ref.get(); enemy && !enemy->IsDead())
                sample(enemy, enemy->transform().position());
    }
}

Vector3 AutoplayBot::Velocity(Object* o) const {
    auto it = _tracks.find(o->GetInstanceID());
    return it == _tracks.end() ? Vector3(0) : it->second.velocity;
}

bool AutoplayBot::PassesHostage(World& world, const Vector3& from, const Vector3& to) const {
    for (auto& ref : _victims) {
        auto* v = ref.get();
        if (!v || !v->GetVictimCharacter() || !Live(v->gameObject())) continue; // already cut
        Vector3 feet = v->transform().position();
        // The body as a column of spheres up to its raised hands, wide enough for the disc's rim.
        for (float h : {0.3f, 0.8f, 1.3f, 1.8f, 2.2f})
            if (SegmentDistance(feet + Vector3(0, h, 0), from, to) < 1.0f) return true;
    }
    return false;
}

std::optional<BotTap> AutoplayBot::Aim(World& world, const Candidate& c, const Vector3& hand, float discSpeed,
                                       int attempt, bool late) {
    Camera* camera = Camera::main();
    if (!camera || !_player) return std::nullopt;
    auto* shooter = _player->GetWeaponShooter();
    const LayerMask clickable = shooter->clickableMask;
    auto* hand_ = _player->GetComponentInChildren<Vantor::PlayerHand>(true);
    const float delay = (hand_ ? hand_->ThrowDelay() : 0.2f) + 2 * world.time().unscaledDeltaTime;

    // Where on the body: the chest first; a miss is tried higher, lower and to the sides (over a
    // shield at the head, past a corpse at the knees).
    static constexpr float kHeights[] = {1.15f, 1.55f, 0.75f, 1.35f, 0.95f, 1.7f};
    static constexpr float kSides[] = {0, 0, 0, 0.3f, -0.3f, 0.15f, -0.15f};
    Vector3 now = c.isProp ? c.point : c.transform->position();
    Vector3 velocity = c.isProp ? Vector3(0) : Velocity(c.object);
    if (c.isProp) {
    } else if (c.isShot) {
        auto* shot = static_cast<Vantor::EnemyShootable*>(c.object);
        velocity = shot->Direction() * shot->Speed();
    } else {
        Vector3 side =
            glm::normalize(glm::cross(Math::Up, glm::normalize(now - hand + Vector3(0, 0, 1e-4f))));
        now += Vector3(0, kHeights[attempt % 6], 0) + side * kSides[attempt % 7];
    }
    // The disc leaves after the throw delay, from where the hand will be then.
    Vector3 from = hand + _rider.velocity * delay;
    // A hoverer flies straight to a point and turns there for a new one: lead it only along the
    // leg it is on, and wait for a fresh leg when the disc would arrive after the turn.
    float legTime = 1e9f;
    if (auto* hover = c.isShot || c.isProp
                          ? nullptr
                          : c.transform->gameObject().GetComponent<Vantor::EnemySaucerMover>();
        hover && hover->CanMove()) {
        Vector3 to = hover->Destination() - c.transform->position();
        float len = glm::length(to);
        velocity = len > 1e-3f ? to / len * hover->moveSpeed : Vector3(0);
        legTime = std::max(0.0f, len - 1) / std::max(0.1f, hover->moveSpeed);
    }
    Vector3 at = now;
    float flight = 0;
    for (int i = 0; i < 4; ++i) {
        flight = delay + glm::length(at - from) / std::max(1.0f, discSpeed);
        at = now + velocity * std::min(flight, legTime);
    }
    // A disc that would arrive after the turn is still sent to the turning point: the hoverer is
    // near it for a moment, and the next leg starts from there. It comes last among the tries.
    if (flight > legTime + 0.1f && !late) return std::nullopt;
    Vector3 dir = at - from;
    float dist = glm::length(dir);
    if (dist < 0.5f) return std::nullopt;
    dir /= dist;
    // The disc flies on past a target it misses, as far as it lives: the whole line must keep
    // clear of hostages, those of the encounters ahead too.
    const float range = std::max(dist + 6.0f, _discRange);
    if (PassesHostage(world, from, from + dir * range)) return std::nullopt;
    // Nothing may stand between the hand and the target but the target itself (or its shield).
    const LayerMask solids = Physics::AllLayers & ~kDiscLayerMask & ~(1 << Physics::IgnoreRaycastLayer);
    for (const RaycastHit& block :
         Physics::RaycastAll(from, dir, dist + 0.5f, solids, QueryTriggerInteraction::Collide)) {
        auto* enemy = InParents<Vantor::Enemy>(block.transform);
        auto* shield = InParents<Vantor::ShieldCollider>(block.transform);
        auto* shot = InParents<Vantor::EnemyShootable>(block.transform);
        // Only the body's parts are cut; a hoverer's board or a held prop sends the disc off.
        bool part = block.transform->gameObject().layer() == kSliceableLayer;
        if (InParents<Vantor::Victim>(block.transform)) return std::nullopt;
        // The disc flies through trigger volumes (gates, sensors) untouched; a portal sends it away.
        if (block.collider && block.collider->isTrigger && !part && !shot &&
            !InParents<Vantor::Portal>(block.transform))
            continue;
        bool ours = (c.object == enemy && part) || c.object == shot ||
                    (c.isProp && InParents<Vantor::ExplosiveObject>(block.transform) == c.object) ||
                    (c.isProp && InParents<Vantor::LockedDoor>(block.transform) == c.object) ||
                    (shield && shield->Control() &&
                     InParents<Vantor::Enemy>(&shield->Control()->transform()) == c.object);
        bool otherLive = enemy && part && !enemy->IsDead() && enemy->Active();
        if (!ours && !otherLive && block.distance < dist - 0.6f) return std::nullopt;
        break;
    }
    // The tap's ray must end on that line: the first thing the line meets that a tap can hit.
    RaycastHit end;
    if (!Physics::Raycast(from, dir, end, Vantor::WeaponShooter::kRayLength, clickable)) return std::nullopt;
    Vector3 screen = camera->WorldToScreenPoint(end.point);
    if (screen.z <= 0 || screen.x < 1 || screen.y < 1 || screen.x > Screen::width() - 1 ||
        screen.y > Screen::height() - 1)
        return std::nullopt;
    // What the camera really sees there may stand in front of that point: the disc then heads for
    // it instead, which is fine only if that line still meets the target.
    RaycastHit seen;
    Ray ray = camera->ScreenPointToRay(Vector2(screen.x, screen.y));
    if (!Physics::Raycast(ray, seen, Vantor::WeaponShooter::kRayLength, clickable)) return std::nullopt;
    Vector3 heading = seen.point - from;
    if (glm::length(heading) < 0.3f) return std::nullopt;
    Vector3 far = from + glm::normalize(heading) * range;
    if (SegmentDistance(at, from, far) > 0.35f) return std::nullopt;
    if (PassesHostage(world, from, far)) return std::nullopt;
    BotTap tap;
    tap.kind = BotTap::Kind::Throw;
    tap.point = Vector2(screen.x, screen.y);
    tap.what = c.what;
    tap.target = c.object;
    tap.aim = at;
    tap.from = from;
    return tap;
}

std::optional<BotTap> AutoplayBot::Play(World& world, bool started) {
    const double now = world.time().realtime;
    const int w = Screen::width(), h = Screen::height();
    if (_kind == BotKind::Sky) {
        if (now - _lastTap < 0.5) return std::nullopt;
        // A point whose ray meets nothing a tap can aim at, away from every button: it starts
        // the level and throws no disc.
        Camera* camera = Camera::main();
        auto* shooter = _player ? _player->GetWeaponShooter() : nullptr;
        Vector2 at{w * 0.5f, h * 0.93f};
        bool found = false;
        for (float fy = 0.97f; fy > 0.5f && !found; fy -= 0.04f)
            for (float fx : {0.5f, 0.3f, 0.7f, 0.1f, 0.9f}) {
                Vector2 p{w * fx, h * fy};
                if (world.GetSubsystem<UI::UISystem>().IsPointerOverUIObject(p)) continue;
                RaycastHit hit;
                if (camera && shooter &&
                    Physics::Raycast(camera->ScreenPointToRay(p), hit, Vantor::WeaponShooter::kRayLength,
                                     shooter->clickableMask))
                    continue;
                at = p;
                found = true;
                break;
            }
        _lastTap = now;
        BotTap tap;
        tap.kind = started ? BotTap::Kind::Sky : BotTap::Kind::Start;
        tap.point = at;
        tap.what = "sky";
        return tap;
    }
    TrackTargets(world, now);
    if (!_player) return std::nullopt;
    Vantor::WeaponShooter* shooter = _player->GetWeaponShooter();
    if (!shooter) return std::nullopt;
    auto* disc = shooter->ActiveWeapon();
    bool ready = shooter->CanShoot() && disc && !shooter->PreparingThrow();
    if (!ready) return std::nullopt;

    // Everything worth a disc, most urgent first.
    std::vector<Candidate> list;
    const Vector3 rider = _player->transform().position();
    RefreshShots(world, now);
    for (auto& ref : _shots) {
        auto* s = ref.get();
        if (!s || !s->IsActive()) continue;
        float left = glm::length(s->transform().position() - s->TargetPosition()) - s->CloseDistance();
        list.push_back({s, &s->transform(), "shot", left / std::max(0.1f, s->Speed()), true});
    }
    for (auto& e : _encounters) {
        if (!e || !e->IsActive()) continue;
        for (auto& ref : e->Enemies()) {
            Vantor::Enemy* enemy = ref.get();
            if (!enemy || enemy->IsDead() || !Live(enemy->gameObject())) continue;
            float dist = glm::length(enemy->transform().position() - rider);
            Candidate c{enemy, &enemy->transform(), "enemy", 6 + dist / 20, false};
            if (auto* mover = enemy->GetComponent<Vantor::EnemyMover>()) {
                c.what = "runner";
                c.urgency = (dist - kRunnerReach) / std::max(1.0f, mover->moveSpeed);
            } else if (dynamic_cast<Vantor::EnemyShooter*>(enemy)) {
                c.what = "shooter";
                c.urgency = 2 + dist / 40;
            }
            list.push_back(c);
        }
    }
    if (started) AddKeysAndLocks(list, rider);
    // Before the start any tap will do as long as it is not on a button; a target if one is awake.
    auto startTap = [&]() -> std::optional<BotTap> {
        for (float fy : {0.3f, 0.38f, 0.45f, 0.25f}) {
            Vector2 at{w * 0.5f, h * fy};
            if (world.GetSubsystem<UI::UISystem>().IsPointerOverUIObject(at)) continue;
            _lastTap = now;
            BotTap tap;
            tap.kind = BotTap::Kind::Start;
            tap.point = at;
            tap.what = "start";
            return tap;
        }
        return std::nullopt;
    };
    if (!started && list.empty()) return now - _lastTap > 1 ? startTap() : std::nullopt;
    if (list.empty()) return std::nullopt;
    std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) {
        if (a.urgency != b.urgency) return a.urgency < b.urgency;
        return a.object->GetInstanceID() < b.object->GetInstanceID();
    });
    // One disc every so often: the hand needs its new disc anyway, and a target already hit by a
    // disc on its way is left for a moment to the next one.
    if (now - _lastThrow < 0.05) return std::nullopt;
    const float discSpeed = _discSpeed;
    const Vector3 hand = disc->transform().position();
    // Passes: sure shots at targets no disc is on its way to; sure shots at any; then chances.
    for (int pass = 0; pass < 3; ++pass) {
        for (const Candidate& c : list) {
            auto cov = _covered.find(c.object->GetInstanceID());
            if (pass == 0 && cov != _covered.end() && cov->second > now) continue;
            int& tries = _attempts[c.object->GetInstanceID()];
            for (int k = 0; k < 6; ++k) {
                auto tap = Aim(world, c, hand, discSpeed, tries + k, pass == 2);
                if (!tap) continue;
                tries += k + 1;
                if (!started && world.GetSubsystem<UI::UISystem>().IsPointerOverUIObject(tap->point))
                    continue;
                float flight = glm::length(tap->aim - tap->from) / discSpeed;
                _covered[c.object->GetInstanceID()] = now + 0.25 + flight;
                _lastTap = _lastThrow = now;
                if (!started) tap->kind = BotTap::Kind::Start;
                return tap;
            }
        }
    }
    // Nobody in the open: a barrel beside them or a rope over them.
    if (started) {
        std::vector<Candidate> props;
        AddProps(world, props);
        for (const Candidate& c : props) {
            auto cov = _covered.find(c.object->GetInstanceID());
            if (cov != _covered.end() && cov->second > now) continue;
            if (auto tap = Aim(world, c, hand, discSpeed, 0, false)) {
                _covered[c.object->GetInstanceID()] = now + 0.6;
                _lastTap = _lastThrow = now;
                return tap;
            }
        }
    }
    if (!started && now - _lastTap > 1) return startTap();
    return std::nullopt;
}

} // namespace Korvel::Autoplay
