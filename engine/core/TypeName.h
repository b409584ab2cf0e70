#pragma once
// Readable, namespace-qualified C++ type names ("Korvel::LevelLoadSignal") for messages that must
// name a class: the bus's undeclared-signal error, the container's missing binding, the locator.
#include <string>
#include <typeindex>
#include <typeinfo>

namespace Engine {

std::string DemangledName(const std::type_info& type);

template <typename T>
const std::string& TypeNameOf() {
    static const std::string name = DemangledName(typeid(T));
    return name;
}

} // namespace Engine
