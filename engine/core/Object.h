#pragma once
// Base of everything a scene owns. Each object carries a shared handle block; Ref<T> holds that
// block, so a reference reads null as soon as its target is destroyed instead of dangling.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Assert.h"

namespace Engine {

class Object;

struct ObjectHandle {
    Object* ptr = nullptr;
};

class Object {
public:
    Object();
    // A copy gets a fresh identity (or the one prepared for it by Instantiate); only data is copied.
    Object(const Object& other);
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint64_t GetInstanceID() const { return _instanceId; }
    const std::shared_ptr<ObjectHandle>& Handle() const { return _handle; }
    // Destroy() was called; the object still exists until the end of the frame.
    bool IsDestroying() const { return _destroying; }

    // Instantiate hands clones their handle before copying, so references inside the cloned
    // tree can be pointed at the clone while fields are copied. `then` goes to the object made
    // right after (a GameObject's Transform).
    static void SetNextHandle(std::shared_ptr<ObjectHandle> handle, std::shared_ptr<ObjectHandle> then = {});

protected:
    friend class World;
    friend class GameObject;
    void MarkDestroying() { _destroying = true; }
    void DetachHandle();

private:
    std::shared_ptr<ObjectHandle> _handle;
    uint64_t _instanceId;
    bool _destroying = false;
};

// Maps handles of a template's objects to the handles of their clones while Instantiate copies.
// Ref copies made during that window are redirected, which is how internal references survive.
struct CloneRemap {
    // Sorted by the original handle: a copy looks up every reference it copies.
    using Map = std::vector<std::pair<const ObjectHandle*, std::shared_ptr<ObjectHandle>>>;
    static const std::shared_ptr<ObjectHandle>* Find(const ObjectHandle* original);
    // Activates `map` on this thread for the guard's lifetime.
    class Scope {
    public:
        explicit Scope(const Map& map);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const Map* _previous;
    };
};

// T may be an engine object type or an interface that components implement (Ref<IEnemyFeature>):
// the handle is the implementing object's, so an interface handle reads null once that object is
// destroyed, and Instantiate points a copied handle into the clone like any other.
template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (!target) return;
        const Object* object = nullptr;
        if constexpr (std::is_base_of_v<Object, T>) {
            object = static_cast<const Object*>(target);
        } else {
            static_assert(std::is_polymorphic_v<T>, "Ref<T> to an interface needs a virtual member");
            object = dynamic_cast<const Object*>(target);
            DR_ASSERT(object != nullptr, "Ref<Interface> needs an engine object (a component) behind it");
        }
        _handle = object->Handle();
        _ptr = target;
    }
    Ref(const Ref& o) { Assign(o._handle, o._ptr); }
    Ref(Ref&& o) noexcept = default;
    template <typename U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& o) { Assign(o.RawHandle(), o.RawPtr()); }
    Ref& operator=(const Ref& o) {
        if (this != &o) Assign(o._handle, o._ptr);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept = default;
    Ref& operator=(T* target) { return *this = Ref(target); }

    T* get() const {
        if (!_handle || !_handle->ptr) return nullptr;
        // A reference copied while its clone target was still being built resolves on first use.
        if (!_ptr) _ptr = dynamic_cast<T*>(_handle->ptr);
        return _ptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    // The engine object behind the handle (the component implementing an interface), or null.
    Object* object() const { return _handle ? _handle->ptr : nullptr; }
    // The same target seen as another type (an interface's component, or another interface).
    template <typename U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    const std::shared_ptr<ObjectHandle>& RawHandle() const { return _handle; }
    T* RawPtr() const { return _ptr; }

private:
    void Assign(const std::shared_ptr<ObjectHandle>& h, T* p) {
        if (h) {
            if (auto* remapped = CloneRemap::Find(h.get())) {
                _handle = *remapped;
                // The clone's object is set on the handle before fields are copied.
                _ptr = _handle->ptr ? dynamic_cast<T*>(_handle->ptr) : nullptr;
                return;
            }
        }
        _handle = h;
        _ptr = p;
    }

    std::shared_ptr<ObjectHandle> _handle;
    mutable T* _ptr = nullptr;
};

} // namespace Engine
