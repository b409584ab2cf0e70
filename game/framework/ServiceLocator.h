#pragma once
// A run-wide registry of services by type, outside the container, for the few tools (the debug
// options panel) that must find a service without being injected. At most one service per type;
// the locator does not own what it holds, so a service stays registered only while it lives.
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

namespace Quillon::Lite {

class ServiceLocator {
public:
    static ServiceLocator& Instance();

    // A second service of the same type is refused with a warning; the first stays.
    template <typename T>
    void RegisterService(T* service) {
        auto [it, inserted] = _registeredServices.try_emplace(std::type_index(typeid(T)), service);
        if (!inserted)
            Engine::Log::Warning("Service of type " + Engine::TypeNameOf<T>() + " already registered!");
    }
    // Services are stored under the exact type they were registered with, so what comes out is
    // always a T.
    template <typename T>
    bool TryGetService(T*& service) {
        auto it = _registeredServices.find(std::type_index(typeid(T)));
        if (it == _registeredServices.end()) {
            Engine::Log::Warning("Service of type " + Engine::TypeNameOf<T>() + " not found!");
            service = nullptr;
            return false;
        }
        service = static_cast<T*>(it->second);
        return true;
    }

    void AddToIndestructible(Engine::Object* obj);
    void RemoveFromNonDestroyable(Engine::Object* obj);
    size_t IndestructibleCount() const;

private:
    std::unordered_map<std::type_index, void*> _registeredServices;
    std::vector<Engine::Ref<Engine::Object>> _indestructibleInstances;
};

} // namespace Quillon::Lite
