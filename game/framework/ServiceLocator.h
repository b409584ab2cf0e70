#pragma once
// A run-wide registry of services by type, outside the container, for the few tools (the debug
// options panel) that must find a service without being injected. At most one service per type;
// the locator does not own what it holds, and a service stays registered only while it lives.
#include <functional>
#include <memory>
#include <type_traits>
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

    // A second live service of the same type is refused with a warning; the first stays. A
    // service is held so that its end is seen: an engine object through its handle, anything else
    // through a shared pointer. Once it is gone the type answers as unregistered.
    template <typename T>
    requires std::is_base_of_v<Engine::Object, T>
    void RegisterService(T* service) {
        Engine::Ref<T> ref(service);
        Register<T>([ref] { return static_cast<void*>(ref.get()); });
    }
    template <typename T>
    void RegisterService(const std::shared_ptr<T>& service) {
        std::weak_ptr<T> weak = service;
        Register<T>([weak] { return static_cast<void*>(weak.lock().get()); });
    }
    // Services are stored under the exact type they were registered with, so what comes out is
    // always a T.
    template <typename T>
    bool TryGetService(T*& service) {
        auto it = _registeredServices.find(std::type_index(typeid(T)));
        void* live = it == _registeredServices.end() ? nullptr : it->second();
        if (!live) {
            if (it != _registeredServices.end()) _registeredServices.erase(it);
            Engine::Log::Warning("Service of type " + Engine::TypeNameOf<T>() + " not found!");
            service = nullptr;
            return false;
        }
        service = static_cast<T*>(live);
        return true;
    }

    void AddToIndestructible(Engine::Object* obj);
    void RemoveFromNonDestroyable(Engine::Object* obj);
    size_t IndestructibleCount() const;

private:
    // Answers the service, or null once it is gone.
    using Lookup = std::function<void*()>;
    template <typename T>
    void Register(Lookup lookup) {
        auto [it, inserted] = _registeredServices.try_emplace(std::type_index(typeid(T)), lookup);
        if (inserted) return;
        if (!it->second()) {
            it->second = std::move(lookup); // the first one is gone: the place is free
            return;
        }
        Engine::Log::Warning("Service of type " + Engine::TypeNameOf<T>() + " already registered!");
    }

    std::unordered_map<std::type_index, Lookup> _registeredServices;
    std::vector<Engine::Ref<Engine::Object>> _indestructibleInstances;
};

} // namespace Quillon::Lite
