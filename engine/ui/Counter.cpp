/*
 * Keeps a number and its label in step: changes pass through SetValue, which stores the value and
 * has Show write the formatted text.
 */
#include "engine/ui/Counter.h"

#include <limits>

#include "engine/content/ComponentRegistry.h"

namespace Engine::UI {

REGISTER_COMPONENT(Counter) {
    fields.Add("text", &Counter::text)
        .Add("format", &Counter::format)
        .Add("startValue", &Counter::startValue);
    fields.Method("Add", &Counter::Add)
        .Method("SetValue", &Counter::SetValue)
        .Method("ResetValue", &Counter::ResetValue);
}

std::string Counter::Format(int v) const {
    std::string out = format;
    std::string number = std::to_string(v);
    // The search resumes after the inserted digits, so "{0}/{0}" with 7 becomes "7/7".
    for (size_t at = out.find("{0}"); at != std::string::npos; at = out.find("{0}", at + number.size()))
        out.replace(at, 3, number);
    return out;
}

void Counter::SetValue(int v) {
    _value = v;
    Show();
}

void Counter::Awake() {
    // A later Awake keeps the count reached so far.
    if (!_started) _value = startValue;
    _started = true;
    Show();
}

void Counter::Show() {
    // Without any label the value still counts, unseen.
    Text* label = text ? text.get() : GetComponent<Text>();
    if (label) label->SetText(Format(_value));
}

} // namespace Engine::UI
