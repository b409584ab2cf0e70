#pragma once
// Every signal the game exchanges. A firer builds a fresh object, fills its fields and fires it;
// handlers only read. Which installer declares each class, and with which policy, is in
// Installers.cpp; the level ones (nested in GameSignals) exist only while a level scene does.
#include <cstdint>
#include <string>

#include "engine/math/Math.h"

namespace Vantor {
class Enemy;
class EnemyShootable;
class Weapon;
class Portal;
} // namespace Vantor

namespace Korvel {

enum class PopupAnimation : int32_t { MoveUpAndFade = 0, ScalePop = 1, ScaleUpDownAndFade = 2 };

enum class GestureType : int32_t {
    None = 0,
    Cursor = 1,
    Tap = 2,
    Drag = 3,
    SwipeUp = 4,
    SwipeDown = 5,
    SwipeLeft = 6,
    SwipeRight = 7,
};

// Level flow and interface, declared by GameInstaller.
struct LevelLoadSignal {};
struct LevelStartSignal {};
struct LevelCompleteSignal {};
struct LevelFailSignal {};
struct LevelLoadNextSignal {};
struct LevelLoadSameSignal {};

struct ProgressUpdateSignal {
    float Progress = 0; // 0 at the start of the path, 1 at its end
};
struct GameMessageSignal {
    std::string Message;
    Engine::Color TextColor{1, 1, 1, 1};
};
struct GamePopupSignal {
    Engine::Vector3 WorldPosition{0, 0, 0};
    std::string Message;
    Engine::Color TextColor{1, 1, 1, 1};
    Korvel::PopupAnimation PopupAnimation = Korvel::PopupAnimation::MoveUpAndFade;
};
// Listeners read the score, currency and entity counts from StorageManager.
struct ScoreUpdateSignal {};
struct CurrencyUpdateSignal {};
struct EntityUpdateSignal {};
struct GameGestureSignal {
    Korvel::GestureType GestureType = Korvel::GestureType::None;
    Engine::Vector3 ScreenPosition{0, 0, 0}; // screen pixels
};
struct CurrencyAddPopupSignal {
    Engine::Vector3 WorldPosition{0, 0, 0};
    int32_t CurrencyValue = 0;
};
struct CrossedWinSignal {};
struct ShopItemUnlockSignal {
    int32_t TypeId = 0; // 0 hand skin, 1 disc skin
    int32_t ItemId = 0;
};
struct RewardItemClaimSignal {
    int32_t TypeId = 0;
    int32_t ItemId = 0;
};
struct LevelStatsSignal {
    int32_t TotalKillCounter = 0;
    int32_t BounceKillCounter = 0;
    int32_t ComboKillCounter = 0;
    int32_t PerfectKillCounter = 0;
    int32_t DiscCounter = 0;
};

// The level's own signals, declared by LevelInstaller. The object fields point at scene objects
// that are alive for the whole dispatch (destroys are deferred to the end of the frame).
class GameSignals {
public:
    enum class KillType : int32_t { Slice = 0, Ragdoll = 1 };

    struct SplineTriggerSignal {
        int32_t Trigger = 0;
    };
    struct EnemiesTriggerCompleteSignal {
        int32_t Trigger = 0;
    };
    struct EnemyKilledSignal {
        Vantor::Enemy* Enemy = nullptr;
        GameSignals::KillType KillType = GameSignals::KillType::Slice;
        Engine::Vector3 Position{0, 0, 0};
        bool Active = false;
    };
    struct ShootableSlicedSignal {
        Vantor::EnemyShootable* Shootable = nullptr;
        Engine::Vector3 Position{0, 0, 0};
    };
    struct EnemySlicedPerfectSignal {
        Vantor::Enemy* Enemy = nullptr;
        Engine::Vector3 Position{0, 0, 0};
    };
    struct WeaponShootSignal {
        Vantor::Weapon* Weapon = nullptr;
    };
    struct WeaponHitSignal {
        Vantor::Weapon* Weapon = nullptr;
        Vantor::Enemy* Enemy = nullptr;
        int32_t Combo = 0;
        int32_t BounceCount = 0;
    };
    struct WeaponBounceSignal {
        Vantor::Weapon* Weapon = nullptr;
        Engine::Vector3 Position{0, 0, 0};
    };
    struct PlayerGetsHitSignal {};
    struct HitShieldSignal {
        Engine::Vector3 Position{0, 0, 0};
    };
    struct MultiplySignal {
        Engine::Vector3 Position{0, 0, 0};
    };
    struct ExplosionSignal {
        Engine::Vector3 Position{0, 0, 0};
    };
    struct PortalSignal {
        Vantor::Portal* PortalFrom = nullptr;
        Vantor::Portal* PortalTo = nullptr;
    };
};

} // namespace Korvel
