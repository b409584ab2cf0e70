#pragma once
// Typed signals between components. A class is declared before use, with a subscriber policy;
// Fire runs every handler subscribed to exactly that class, synchronously, in subscription order,
// and a signal fired from inside a handler is dispatched completely before the next handler runs.
//
// Policy reports: a required signal fired with no subscriber logs a warning naming the class; an
// optional one is dropped silently. Firing or subscribing to a class that neither this bus nor a
// parent declared logs an error naming the class and does nothing else, so a wiring mistake shows
// in the log instead of ending the game.
//
// A child bus (a level's) forwards every class it has not declared to its parent, so its own
// declarations, and their subscriptions, go when it goes.
//
// Subscriptions are keyed by (subscriber object, handler): Unsubscribe with the same pair removes
// exactly that one. Handlers added during a dispatch run from the next Fire on; removed ones are
// skipped at once. The bus lives on the main thread and takes no lock.
#include <array>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "engine/core/TypeName.h"

namespace Engine {

class SignalBus {
public:
    enum class Policy { Required, Optional };
    using Token = uint64_t;

    explicit SignalBus(SignalBus* parent = nullptr) : _parent(parent) {}
    SignalBus(const SignalBus&) = delete;
    SignalBus& operator=(const SignalBus&) = delete;

    SignalBus* parent() const { return _parent; }

    // Declaring again only changes the policy.
    template <typename T>
    void Declare(Policy policy = Policy::Required) {
        DeclareChannel(typeid(T), TypeNameOf<T>(), policy);
    }
    // Declared here or by a parent.
    template <typename T>
    bool IsDeclared() const {
        return FindChannel(typeid(T)) != nullptr;
    }

    template <typename T>
    void Fire(const T& signal) {
        Channel* ch = RequireChannel(typeid(T), TypeNameOf<T>(), "fired");
        if (ch) Dispatch(*ch, &signal);
    }
    template <typename T>
    void Fire() {
        Fire(T{});
    }

    // Member handlers, taking the signal or nothing: Subscribe(this, &GameUI::ShowUI).
    template <typename T, typename O, typename C>
    requires std::derived_from<O, C>
    void Subscribe(O* owner, void (C::*handler)(const T&)) {
        C* self = owner;
        Add(typeid(T), TypeNameOf<T>(), KeyOf(self, handler),
            [self, handler](const void* s) { (self->*handler)(*static_cast<const T*>(s)); });
    }
    template <typename T, typename O, typename C>
    requires std::derived_from<O, C>
    void Subscribe(O* owner, void (C::*handler)()) {
        C* self = owner;
        Add(typeid(T), TypeNameOf<T>(), KeyOf(self, handler),
            [self, handler](const void*) { (self->*handler)(); });
    }
    template <typename T, typename O, typename C>
    requires std::derived_from<O, C>
    void Unsubscribe(O* owner, void (C::*handler)(const T&)) {
        C* self = owner;
        Remove(typeid(T), TypeNameOf<T>(), KeyOf(self, handler));
    }
    template <typename T, typename O, typename C>
    requires std::derived_from<O, C>
    void Unsubscribe(O* owner, void (C::*handler)()) {
        C* self = owner;
        Remove(typeid(T), TypeNameOf<T>(), KeyOf(self, handler));
    }

    // Callables: the returned token names the subscription (0 when the class is undeclared).
    template <typename T>
    Token Subscribe(const void* owner, std::function<void(const T&)> handler) {
        Key key{owner, typeid(void), {}, ++_nextToken};
        auto fn = std::move(handler);
        return Add(typeid(T), TypeNameOf<T>(), key, [fn](const void* s) { fn(*static_cast<const T*>(s)); });
    }
    void Unsubscribe(Token token);
    // Every subscription `owner` holds on this bus and its parents.
    void UnsubscribeAll(const void* owner);

    template <typename T>
    size_t SubscriberCount() const {
        const Channel* ch = FindChannel(typeid(T));
        return ch ? ch->LiveCount() : 0;
    }

private:
    using HandlerBytes = std::array<unsigned char, 2 * sizeof(void*)>;
    struct Key {
        const void* owner;
        std::type_index handlerType;
        HandlerBytes handlerBytes;
        Token token; // callables only; member handlers compare by pointer bytes
        bool SameSubscription(const Key& o) const {
            return owner == o.owner && handlerType == o.handlerType && handlerBytes == o.handlerBytes &&
                   token == o.token;
        }
    };
    struct Entry {
        Key key;
        std::function<void(const void*)> call;
        bool alive = true;
    };
    struct Channel {
        std::string name;
        Policy policy = Policy::Required;
        // A deque keeps a running handler where it is while others subscribe during dispatch.
        std::deque<Entry> entries;
        int depth = 0;
        bool dirty = false;
        size_t LiveCount() const;
        void Compact();
    };

    template <typename C, typename F>
    static Key KeyOf(C* self, F handler) {
        static_assert(sizeof(F) <= sizeof(HandlerBytes), "member pointer larger than expected");
        Key key{self, typeid(F), {}, 0};
        std::memcpy(key.handlerBytes.data(), &handler, sizeof(F));
        return key;
    }

    void DeclareChannel(std::type_index type, const std::string& name, Policy policy);
    Channel* FindChannel(std::type_index type) const;
    Channel* RequireChannel(std::type_index type, const std::string& name, const char* action);
    Token Add(std::type_index type, const std::string& name, const Key& key,
              std::function<void(const void*)> call);
    void Remove(std::type_index type, const std::string& name, const Key& key);
    void Dispatch(Channel& ch, const void* signal);

    SignalBus* _parent;
    std::unordered_map<std::type_index, std::unique_ptr<Channel>> _channels;
    Token _nextToken = 0;
};

using SignalPolicy = SignalBus::Policy;

} // namespace Engine
