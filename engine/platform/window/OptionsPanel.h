#pragma once
// A Dear ImGui window on the overlay listing an option registry by category: switches as check
// boxes, numbers as fields, texts as labels, actions as buttons. The backquote key and a tap of
// four fingers at once show and hide the overlay; the registry must outlive the panel.
#include <SDL.h>

#include <set>
#include <string>

#include "engine/core/OptionRegistry.h"

namespace Engine {

class ImGuiOverlay;

class OptionsPanel {
public:
    OptionsPanel(ImGuiOverlay& overlay, OptionRegistry& registry, std::string title = "Debug options");
    ~OptionsPanel();
    OptionsPanel(const OptionsPanel&) = delete;
    OptionsPanel& operator=(const OptionsPanel&) = delete;

    void Toggle();
    // True when the event is a show/hide gesture (it is then kept from the game).
    bool HandleToggle(const SDL_Event& e);

private:
    void Draw();

    ImGuiOverlay& _overlay;
    OptionRegistry& _registry;
    std::string _title;
    int _windowId = 0;
    std::set<SDL_FingerID> _fingers;
    bool _fourDown = false; // four fingers were down together since the last all-up
};

} // namespace Engine
