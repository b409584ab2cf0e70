/*
 * Shows an OptionRegistry as an ImGui window and toggles the overlay it sits on. The constructor
 * hands the overlay two callbacks: Draw for each shown frame, and HandleToggle as the event hook,
 * which also runs while the overlay is hidden. Draw keeps no copy of the options: it reads values
 * through the entries' getters each frame and writes edits straight back through their setters.
 */
#include "engine/platform/window/OptionsPanel.h"

#include <algorithm>
#include <imgui.h>

#include "engine/platform/window/ImGuiOverlay.h"

namespace Engine {

OptionsPanel::OptionsPanel(ImGuiOverlay& overlay, OptionRegistry& registry, std::string title)
    : _overlay(overlay), _registry(registry), _title(std::move(title)) {
    _windowId = _overlay.AddWindow([this] { Draw(); });
    // The overlay holds a single hook, so this replaces one set earlier.
    _overlay.SetEventHook([this](const SDL_Event& e) { return HandleToggle(e); });
}

// Both callbacks capture `this`, so they are withdrawn before the panel goes; the overlay must
// therefore outlive it.
OptionsPanel::~OptionsPanel() {
    _overlay.SetEventHook({});
    _overlay.RemoveWindow(_windowId);
}

void OptionsPanel::Toggle() { _overlay.SetVisible(!_overlay.visible()); }

bool OptionsPanel::HandleToggle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN:
        // Repeats are not toggles, otherwise holding the key would flicker the overlay.
        if (e.key.keysym.sym != SDLK_BACKQUOTE || e.key.repeat) return false;
        Toggle();
        return true;
    case SDL_KEYUP:
        // The release is claimed as well, so the game does not get a key-up without its key-down.
        return e.key.keysym.sym == SDLK_BACKQUOTE;
    case SDL_FINGERDOWN:
        _fingers.insert(e.tfinger.fingerId);
        // Latched, because the count falls again as fingers lift: 4, 3, 2 and 1 leave the flag
        // set, and reaching 0 toggles. Five fingers work too.
        if (_fingers.size() >= 4) _fourDown = true;
        return false;
    case SDL_FINGERUP:
        _fingers.erase(e.tfinger.fingerId);
        // The tap ends when the last of its fingers lifts, so its lifts reach no one half-way.
        if (_fingers.empty() && _fourDown) {
            _fourDown = false;
            Toggle();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void OptionsPanel::Draw() {
    const ImGuiViewport* view = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(view->Pos.x + 10, view->Pos.y + 10), ImGuiCond_FirstUseEver);
    // Leaves 10 points each side on a narrow view and stops at 420: a view 375 wide gives 355.
    // Height 0 fits the content. FirstUseEver leaves later moves and resizes by the user alone.
    ImGui::SetNextWindowSize(ImVec2(std::min(view->Size.x - 20, 420.0f), 0), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin(_title.c_str())) {
        // ImGui wants End after every Begin, even when Begin returns false for a collapsed window.
        ImGui::End();
        return;
    }
    for (const std::string& category : _registry.categories()) {
        if (!ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
        for (const OptionEntry& o : _registry.entries()) {
            if (o.category != category) continue;
            // The entry's address serves as the ID, so options with the same name do not share
            // widget state.
            ImGui::PushID(&o);
            switch (o.kind) {
            case OptionEntry::Kind::Bool: {
                bool v = o.getBool();
                if (o.readOnly()) ImGui::BeginDisabled();
                if (ImGui::Checkbox(o.name.c_str(), &v) && o.setBool) o.setBool(v);
                if (o.readOnly()) ImGui::EndDisabled();
                break;
            }
            case OptionEntry::Kind::Int: {
                // A fresh copy each frame; the setter runs only when ImGui reports the edit
                // finished, so typing 120 does not first set 1 and 12.
                int v = o.getInt();
                if (o.readOnly()) {
                    ImGui::Text("%s: %d", o.name.c_str(), v);
                } else if (ImGui::InputInt(o.name.c_str(), &v, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue)) {
                    o.setInt(v);
                }
                break;
            }
            case OptionEntry::Kind::Float: {
                float v = o.getFloat();
                if (o.readOnly()) {
                    ImGui::Text("%s: %g", o.name.c_str(), double(v));
                } else if (ImGui::InputFloat(o.name.c_str(), &v, 0, 0, "%g",
                                             ImGuiInputTextFlags_EnterReturnsTrue)) {
                    o.setFloat(v);
                }
                break;
            }
            case OptionEntry::Kind::Text:
                // The text is passed as an argument, not as the format, so a % in it prints as it
                // stands.
                ImGui::Text("%s: %s", o.name.c_str(), o.getText().c_str());
                break;
            case OptionEntry::Kind::Action:
                if (ImGui::Button(o.name.c_str())) o.action();
                break;
            }
            ImGui::PopID();
        }
    }
    ImGui::End();
}

} // namespace Engine
