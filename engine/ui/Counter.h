#pragma once
// A whole number shown in a label: `format` with "{0}" replaced by the value ("Taps: {0}"), written
// into `text` whenever the value changes and on Awake. Authored calls count with it (Add, SetValue,
// ResetValue), so a screen can keep a score or a tap count without code of its own.
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Text.h"

namespace Engine::UI {

class Counter final : public Component {
    DR_COMPONENT(Counter)
public:
    Ref<Text> text; // null: the label on this object
    std::string format = "{0}";
    int startValue = 0;

    int value() const { return _value; }
    void SetValue(int v);
    void Add(int amount) { SetValue(_value + amount); }
    void ResetValue() { SetValue(startValue); }
    // The label's text for `v`.
    std::string Format(int v) const;

    void Awake() override;

private:
    void Show();
    int _value = 0;
    bool _started = false;
};

} // namespace Engine::UI
