/*
 * Gives each object its instance id and handle block, and keeps the per-thread state that cloning
 * relies on. SetNextHandle prepares up to two handles, which the next constructions on that thread
 * take in turn. CloneRemap::Find answers from the map of the innermost live Scope, or with null
 * when there is none.
 */
#include "engine/core/Object.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace Engine {
namespace {
std::atomic<uint64_t> g_nextInstanceId{1};
thread_local std::shared_ptr<ObjectHandle> t_nextHandle;
thread_local std::shared_ptr<ObjectHandle> t_thenHandle;
} // namespace

namespace CloneRemapDetail {
thread_local const CloneRemap::Map* t_active = nullptr;
}

CloneRemap::Scope::Scope(const Map& map) : _previous(CloneRemapDetail::t_active) {
    CloneRemapDetail::t_active = &map;
}
CloneRemap::Scope::~Scope() { CloneRemapDetail::t_active = _previous; }

const std::shared_ptr<ObjectHandle>* CloneRemap::Find(const ObjectHandle* original) {
    auto* map = CloneRemapDetail::t_active;
    if (!map) return nullptr;
    auto it = std::lower_bound(map->begin(), map->end(), original,
                               [](const auto& entry, const ObjectHandle* key) { return entry.first < key; });
    // lower_bound stops at the first key not below the original, which may be a different handle,
    // so equality is tested too.
    return it == map->end() || it->first != original ? nullptr : &it->second;
}

Object::Object() : _instanceId(g_nextInstanceId++) {
    if (t_nextHandle) {
        _handle = std::move(t_nextHandle);
        // Moves the queue up: with A and B prepared, the first object takes A, the second B, and
        // the third makes its own.
        t_nextHandle = std::move(t_thenHandle);
        t_thenHandle.reset();
    } else {
        _handle = std::make_shared<ObjectHandle>();
    }
    _handle->ptr = this;
}

Object::Object(const Object&) : Object() {}

Object::~Object() { DetachHandle(); }

void Object::DetachHandle() {
    if (_handle && _handle->ptr == this) _handle->ptr = nullptr;
}

void Object::SetNextHandle(std::shared_ptr<ObjectHandle> handle, std::shared_ptr<ObjectHandle> then) {
    t_nextHandle = std::move(handle);
    t_thenHandle = std::move(then);
}

} // namespace Engine
