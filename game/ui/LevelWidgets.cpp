/*
 * Holds four independent components that share no state. Two of them react to signals on the bus:
 * one hides its view at level start, the other displays message text. The restart button ties a
 * click to reloading the active scene, and the last component changes fonts on request.
 */
#include "game/ui/LevelWidgets.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/content/SceneManager.h"
#include "engine/core/World.h"
#include "engine/di/Container.h"
#include "game/flow/GameSettings.h"

namespace Korvel {

REGISTER_COMPONENT(TutorialUI) { fields.Add("view", &TutorialUI::view); }
REGISTER_COMPONENT(CountdownUI) {
    fields.Add("statusView", &CountdownUI::statusView).Add("statusText", &CountdownUI::statusText);
}
REGISTER_COMPONENT(RestartButton) { fields.Method("OnClick_Restart", &RestartButton::OnClick_Restart); }
REGISTER_COMPONENT(GlobalUI) {}

void TutorialUI::Inject(Engine::Injector& injector) { m_signalBus = injector.Resolve<Engine::SignalBus>(); }

// A view assigned beforehand wins; the lookup only fills an empty reference.
void TutorialUI::Awake() {
    if (!view) view = GetComponent<Engine::UI::View>();
}

void TutorialUI::OnEnable() {
    if (!m_signalBus || _subscribed) return;
    m_signalBus->Subscribe<LevelStartSignal>(this, &TutorialUI::OnLevelStart);
    _subscribed = true;
}

void TutorialUI::OnDisable() {
    if (!m_signalBus || !_subscribed) return;
    m_signalBus->Unsubscribe<LevelStartSignal>(this, &TutorialUI::OnLevelStart);
    _subscribed = false;
}

void TutorialUI::OnLevelStart() {
    if (view) view->Hide();
}

void CountdownUI::Inject(Engine::Injector& injector) { m_signalBus = injector.Resolve<Engine::SignalBus>(); }

void CountdownUI::OnEnable() {
    if (!m_signalBus || _subscribed) return;
    m_signalBus->Subscribe<GameMessageSignal>(this, &CountdownUI::ShowCount);
    _subscribed = true;
}

void CountdownUI::OnDisable() {
    if (!m_signalBus || !_subscribed) return;
    m_signalBus->Unsubscribe<GameMessageSignal>(this, &CountdownUI::ShowCount);
    _subscribed = false;
}

// The text is set before the view reappears, so the old message isn't shown again. Hiding first
// makes Show start afresh when messages follow each other closely.
void CountdownUI::ShowCount(const GameMessageSignal& signal) {
    if (statusText) statusText->SetText(signal.Message);
    if (!statusView) return;
    statusView->Hide(true);
    statusView->Show();
}

void RestartButton::Inject(Engine::Injector& injector) { _gameSettings = injector.Resolve<GameSettings>(); }

// Must run before OnEnable, which attaches the click handler only if the button was found.
void RestartButton::Awake() { _restartButton = GetComponent<Engine::UI::Button>(); }

void RestartButton::OnEnable() {
    if (_restartButton) _token = _restartButton->onClick.Add([this] { OnClick_Restart(); });
}

// The token from OnEnable identifies this component's own handler, so other listeners on the
// button stay attached.
void RestartButton::OnDisable() {
    if (_restartButton) _restartButton->onClick.Remove(_token);
    _token = 0;
}

void RestartButton::LoadSame() {
    auto& scenes = world().GetSubsystem<Engine::SceneManager>();
    // Taken as a string copy because the load below replaces the scene the name comes from.
    const std::string active = scenes.GetActiveScene().name();
    scenes.LoadScene(active, Engine::LoadSceneMode::Single);
    // Additive mode keeps the reloaded level in place, and the name check avoids adding a second
    // interface scene.
    if (_gameSettings && _gameSettings->visualSettings.loadUI && !scenes.GetSceneByName("UI"))
        scenes.LoadSceneAsync("UI", Engine::LoadSceneMode::Additive);
}

// Applies once to the texts that exist now. The choice isn't remembered, so texts created or
// loaded later keep their own font until this is called again.
void GlobalUI::SetFont(const std::shared_ptr<Engine::UI::Font>& font) {
    for (const auto& scene : world().Scenes())
        for (Engine::GameObject* root : scene->GetRootGameObjects())
            for (Engine::UI::Text* text : root->GetComponentsInChildren<Engine::UI::Text>(true))
                text->font = font;
}

} // namespace Korvel
