#pragma once
// A player made of code. Before every frame it looks at the screen's state as a player would see
// it (where the enemies, shots and hostages are, which buttons are up) and decides on at most one
// tap at a screen point; the caller queues it into the engine's input, so the game cannot tell the
// bot from a finger. It never calls into the game to make something happen.
//
// In play it shoots the most urgent thing first: a shot about to arrive, a runner about to reach
// the rider, a shooter before it fires, then the rest. It aims through the camera: the disc flies
// straight from the hand towards the point the tap's ray hits, so the bot finds the screen point
// whose ray ends on the line from the hand through the target (led by the target's speed), and
// refuses any line that passes a hostage. On the end screens it takes or skips the video offers
// (a seeded coin decides), closes adverts once they can be closed and dismisses the rating prompt.
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"

namespace Engine {
class Rope;
}
namespace Vantor {
class Player;
class EnemiesTrigger;
class EnemyShootable;
class ExplosiveObject;
class Key;
class LockedDoor;
class Victim;
} // namespace Vantor
namespace Korvel {
class LevelManagerBase;
class RewardedVideoButtonsUI;
namespace Items {
class GiftItemView;
}
} // namespace Korvel

namespace Korvel::Autoplay {

enum class BotKind {
    Smart, // plays to win
    Sky,   // taps the empty sky: starts levels and clicks through screens, never aims
};
const char* BotName(BotKind kind);
std::optional<BotKind> ParseBotKind(const std::string& name);

struct BotTap {
    enum class Kind { Start, Throw, Button, Sky } kind = Kind::Throw;
    Engine::Vector2 point{0};
    // A throw: what it was aimed at, the point the disc should pass and where it will head.
    std::string what; // "shot", "runner", "shooter", "enemy"; a button's name
    Engine::Object* target = nullptr;
    Engine::Vector3 aim{0};
    Engine::Vector3 from{0};
};

class AutoplayBot {
public:
    AutoplayBot(BotKind kind, uint64_t seed);

    // The tap for the coming frame, if any. Call once before every frame.
    std::optional<BotTap> Think(Engine::World& world);
    BotKind kind() const { return _kind; }
    // Chance that an offered video is watched (the rest are skipped).
    float watchChance = 0.5f;

private:
    struct Track {
        Engine::Vector3 position{0};
        Engine::Vector3 velocity{0};
        double time = -1;
    };
    struct Offer {
        bool watch = false;
        double seenAt = 0;
        double tappedAt = -1;
    };
    struct Candidate {
        Engine::Object* object = nullptr;
        Engine::Transform* transform = nullptr;
        const char* what = "enemy";
        float urgency = 0;
        bool isShot = false;
        bool isProp = false; // a barrel or a rope: aimed at `point`, which does not move
        Engine::Vector3 point{0};
    };

    std::optional<BotTap> Screens(Engine::World& world);
    std::optional<BotTap> Play(Engine::World& world, bool started);
    std::optional<BotTap> TapButton(Engine::World& world, Engine::Object* button, const std::string& name);
    std::optional<BotTap> Aim(Engine::World& world, const Candidate& c, const Engine::Vector3& hand,
                              float discSpeed, int attempt, bool late);
    bool PassesHostage(Engine::World& world, const Engine::Vector3& from, const Engine::Vector3& to) const;
    void TrackTargets(Engine::World& world, double now);
    // Barrels beside enemies and ropes over them, for the enemies no disc can reach directly.
    void AddProps(Engine::World& world, std::vector<Candidate>& list) const;
    // Keys hanging at the encounter the rider stands at, and a lock that waits for hits there:
    // taken when nothing more urgent is left.
    void AddKeysAndLocks(std::vector<Candidate>& list, const Engine::Vector3& rider) const;
    Engine::Vector3 Velocity(Engine::Object* o) const;

    // Looked up once per level: what a level holds from its start. Shots come and go.
    void RefreshShots(Engine::World& world, double now);

    BotKind _kind;
    uint64_t _sceneSeen = 0;
    Engine::Ref<Korvel::LevelManagerBase> _manager;
    std::vector<Engine::Ref<Vantor::EnemiesTrigger>> _encounters;
    std::vector<Engine::Ref<Vantor::Victim>> _victims;
    std::vector<Engine::Ref<Vantor::ExplosiveObject>> _barrels;
    std::vector<Engine::Ref<Engine::Rope>> _ropes;
    std::vector<Engine::Ref<Vantor::Key>> _keys;
    std::vector<Engine::Ref<Vantor::LockedDoor>> _doors;
    std::vector<Engine::Ref<Vantor::EnemyShootable>> _shots;
    double _shotsAt = -1;
    // The end screens' offers and gift box views, found once per level outcome.
    std::vector<Engine::Ref<Korvel::RewardedVideoButtonsUI>> _offerSets;
    std::vector<Engine::Ref<Korvel::Items::GiftItemView>> _giftViews;
    uint64_t _screensLevel = 0;
    int _screensState = -1;
    std::mt19937_64 _rng;
    uint64_t _levelHandle = 0;
    double _levelSeen = 0;
    double _lastTap = -1e9;
    double _lastThrow = -1e9;
    Engine::Ref<Vantor::Player> _player;
    std::map<uint64_t, Track> _tracks; // by instance id: addresses get reused
    // A disc is on its way: the target is left alone until it should have arrived.
    std::map<uint64_t, double> _covered;
    std::map<uint64_t, int> _attempts;
    std::map<uint64_t, Offer> _offers;
    Track _rider;
    float _discSpeed = 20;
    float _discRange = 40; // how far a disc flies before it goes
};

} // namespace Korvel::Autoplay
