#pragma once
// What a component's class is, learned once per class instead of once per lookup.
//
// GetComponent<T> used to dynamic_cast every component it passed, and a failing dynamic_cast walks
// the class's bases comparing mangled names: with a handful of components per object and lookups
// in every cut, pick-up and hit, that was a fifth of the main thread's time. Now each concrete
// class has one ComponentClass record, and each type asked for (T) has a small id; the record keeps,
// per id, whether its class converts to T and the pointer offset that conversion applies. The first
// lookup of T on a class runs the dynamic_cast and stores the answer; every later one reads it.
// Derived classes and interfaces behave exactly as dynamic_cast does, because it is what answers.
//
// Shared libraries: ids come from one counter in the engine library, so an id never means two
// types; should two libraries each hold their own copy of one T's id, that type merely takes two
// slots. Records are found by type_info equality, which compares names across libraries.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace Engine {

class Component;

namespace ComponentLookup {
// A fresh id for a type that lookups ask for; ids are dense, from 0.
int NextQueryId();
template <typename T>
int QueryId() {
    static const int id = NextQueryId();
    return id;
}
} // namespace ComponentLookup

class ComponentClass {
public:
    // The record of a concrete class (made on first request, kept for the program's life).
    static const ComponentClass* For(const std::type_info& type);

    const std::type_info& type() const { return *_type; }

    // `c` as T, or null, for a component whose class is this record's.
    template <typename T>
    T* Cast(Component* c) const {
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_base_of_v<U, Component>) {
            return c;
        } else {
            const int id = ComponentLookup::QueryId<U>();
            int32_t known = Load(id);
            if (known == kUnknown) {
                U* cast = dynamic_cast<U*>(c);
                Store(id, cast ? kBias + int32_t(reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(c))
                               : kNot);
                return cast;
            }
            if (known == kNot) return nullptr;
            return reinterpret_cast<U*>(reinterpret_cast<char*>(c) + (known - kBias));
        }
    }

    explicit ComponentClass(const std::type_info& type) : _type(&type) {}
    ComponentClass(const ComponentClass&) = delete;
    ComponentClass& operator=(const ComponentClass&) = delete;

private:
    static constexpr int32_t kUnknown = 0;
    static constexpr int32_t kNot = 1;
    static constexpr int32_t kBias = int32_t(1) << 30; // offsets may be negative (an interface first)
    static constexpr int kChunkBits = 6;
    static constexpr int kChunkSize = 1 << kChunkBits;
    static constexpr int kChunks = 128; // ids past 8192 are answered by dynamic_cast each time
    struct Chunk {
        std::atomic<int32_t> slot[kChunkSize] = {};
    };

    int32_t Load(int id) const {
        if (id >= kChunks * kChunkSize) return kUnknown;
        Chunk* chunk = _chunks[id >> kChunkBits].load(std::memory_order_acquire);
        return chunk ? chunk->slot[id & (kChunkSize - 1)].load(std::memory_order_relaxed) : kUnknown;
    }
    // Lookups may run on several threads; two that learn the same answer store the same value.
    void Store(int id, int32_t value) const;

    const std::type_info* _type;
    mutable std::atomic<Chunk*> _chunks[kChunks] = {};
};

} // namespace Engine
