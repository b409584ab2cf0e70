/*
 * Holds the process-wide locator and its list of indestructible objects, kept as references that
 * can become empty.
 */
#include "game/framework/ServiceLocator.h"

#include <algorithm>

namespace Quillon::Lite {

ServiceLocator& ServiceLocator::Instance() {
    static ServiceLocator instance;
    return instance;
}

void ServiceLocator::AddToIndestructible(Engine::Object* obj) {
    if (!obj) return;
    // Adding an object twice keeps a single entry, so the count stays right.
    for (const auto& r : _indestructibleInstances)
        if (r.get() == obj) return;
    _indestructibleInstances.emplace_back(obj);
}

void ServiceLocator::RemoveFromNonDestroyable(Engine::Object* obj) {
    // Passing null removes the entries whose reference is empty.
    std::erase_if(_indestructibleInstances,
                  [obj](const Engine::Ref<Engine::Object>& r) { return r.get() == obj; });
}

size_t ServiceLocator::IndestructibleCount() const {
    // Counts only references that still hold an object.
    return static_cast<size_t>(std::count_if(_indestructibleInstances.begin(), _indestructibleInstances.end(),
                                             [](const Engine::Ref<Engine::Object>& r) { return bool(r); }));
}

} // namespace Quillon::Lite
