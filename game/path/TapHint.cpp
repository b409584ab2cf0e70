/*
 * Start collects the scene's encounters once, and LateUpdate picks an enemy from them, firing a
 * Tap signal at its screen position or, through Hide, a None signal. The bus handlers only set the
 * state LateUpdate reads: _thrownAt and _over. Inject has to run before OnEnable, which subscribes
 * nothing without a bus.
 */
#include "game/path/TapHint.h"

#include <algorithm>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/di/Container.h"
#include "engine/render/Camera.h"
#include "game/enemies/EnemiesTrigger.h"
#include "game/enemies/Enemy.h"
#include "game/flow/Signals.h"

namespace Korvel::PathCreator {

void TapHint::Inject(Engine::Injector& injector) { _signalBus = injector.Resolve<Engine::SignalBus>(); }

void TapHint::Start() {
    for (auto* e : gameObject().scene()->FindObjectsOfType<Vantor::EnemiesTrigger>())
        _encounters.emplace_back(e);
}

void TapHint::OnEnable() {
    // The flag keeps a second enable from subscribing the handlers twice; OnDisable clears it.
    if (!_signalBus || _subscribed) return;
    _subscribed = true;
    _signalBus->Subscribe<GameSignals::WeaponShootSignal>(this, &TapHint::OnThrow);
    _signalBus->Subscribe<LevelFailSignal>(this, &TapHint::OnLevelOver);
    _signalBus->Subscribe<LevelCompleteSignal>(this, &TapHint::OnLevelOver);
}

void TapHint::OnThrow() {
    // One throw marks each encounter active at that moment. Entries are not removed, so LateUpdate
    // passes over these encounters from then on.
    for (auto& e : _encounters)
        if (e && e->IsActive()) _thrownAt.push_back(e.get());
}

void TapHint::OnDisable() {
    if (!_signalBus || !_subscribed) return;
    _subscribed = false;
    _signalBus->Unsubscribe<GameSignals::WeaponShootSignal>(this, &TapHint::OnThrow);
    _signalBus->Unsubscribe<LevelFailSignal>(this, &TapHint::OnLevelOver);
    _signalBus->Unsubscribe<LevelCompleteSignal>(this, &TapHint::OnLevelOver);
    Hide();
}

void TapHint::Hide() {
    // Only the change from shown to hidden fires a signal, so LateUpdate can call this on frame
    // after frame without repeating it.
    if (!_showing) return;
    _showing = false;
    if (_signalBus) _signalBus->Fire(GameGestureSignal{GestureType::None, {0, 0, 0}});
}

void TapHint::LateUpdate() {
    Engine::Camera* camera = Engine::Camera::main();
    Vantor::Enemy* target = nullptr;
    if (!_over && camera) {
        float nearest = std::numeric_limits<float>::max();
        for (auto& e : _encounters) {
            if (!e || !e->IsActive() || std::ranges::find(_thrownAt, e.get()) != _thrownAt.end()) continue;
            for (auto& enemy : e->Enemies()) {
                if (!enemy || enemy->IsDead()) continue;
                float d = glm::length(enemy->transform().position() - camera->transform().position());
                if (d < nearest) nearest = d, target = enemy.get();
            }
        }
    }
    // A target is set only when there is a camera, so the camera pointer is not null past this
    // line.
    if (!target) return Hide();
    Engine::Vector3 at = target->transform().position() + Engine::Vector3(0, aimHeight, 0);
    Engine::Vector3 screen = camera->WorldToScreenPoint(at);
    _showing = true;
    if (_signalBus) _signalBus->Fire(GameGestureSignal{GestureType::Tap, {screen.x, screen.y, 0}});
}

} // namespace Korvel::PathCreator
