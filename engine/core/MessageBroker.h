#pragma once
// Publish and subscribe of plain message types, for code that has no signal bus in reach (the bus
// needs declared classes and a container; the broker takes any type, undeclared). Publish runs
// every handler subscribed to exactly that type, synchronously, in subscription order. Handlers
// added during a dispatch wait for the next publish; removed ones are skipped at once; a publish
// from inside a handler completes before the outer one goes on. Main thread only, no lock.
//
// MessageBroker::Default() is the one shared broker the composition root binds as IMessageBroker.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>

namespace Engine {

class IMessageBroker {
public:
    using Token = uint64_t; // 0 names no subscription

    virtual ~IMessageBroker() = default;

    template <typename T>
    void Publish(const T& message) {
        PublishRaw(typeid(T), &message);
    }
    template <typename T>
    Token Subscribe(std::function<void(const T&)> handler) {
        return SubscribeRaw(typeid(T),
                            [fn = std::move(handler)](const void* m) { fn(*static_cast<const T*>(m)); });
    }
    // Removing a token twice, or 0, does nothing.
    virtual void Unsubscribe(Token token) = 0;
    template <typename T>
    size_t SubscriberCount() const {
        return CountRaw(typeid(T));
    }

protected:
    virtual void PublishRaw(std::type_index type, const void* message) = 0;
    virtual Token SubscribeRaw(std::type_index type, std::function<void(const void*)> call) = 0;
    virtual size_t CountRaw(std::type_index type) const = 0;
};

class MessageBroker final : public IMessageBroker {
public:
    MessageBroker() = default;
    MessageBroker(const MessageBroker&) = delete;
    MessageBroker& operator=(const MessageBroker&) = delete;

    static MessageBroker& Default();

    void Unsubscribe(Token token) override;
    // Drops every subscription (a test or a restart starting clean).
    void Clear();

protected:
    void PublishRaw(std::type_index type, const void* message) override;
    Token SubscribeRaw(std::type_index type, std::function<void(const void*)> call) override;
    size_t CountRaw(std::type_index type) const override;

private:
    struct Entry {
        Token token;
        std::function<void(const void*)> call;
        bool alive = true;
    };
    struct Channel {
        // A deque keeps a running handler in place while others subscribe during its dispatch.
        std::deque<Entry> entries;
        int depth = 0;
        bool dirty = false;
        void Compact();
    };

    std::unordered_map<std::type_index, Channel> _channels;
    std::unordered_map<Token, std::type_index> _tokens;
    Token _next = 0;
};

// Unsubscribes when it goes: a member of the subscriber keeps a subscription exactly as long as
// the subscriber lives. The broker must outlive it.
class BrokerSubscription {
public:
    BrokerSubscription() = default;
    BrokerSubscription(IMessageBroker& broker, IMessageBroker::Token token)
        : _broker(&broker), _token(token) {}
    BrokerSubscription(BrokerSubscription&& o) noexcept
        : _broker(std::exchange(o._broker, nullptr)), _token(std::exchange(o._token, 0)) {}
    BrokerSubscription& operator=(BrokerSubscription&& o) noexcept {
        if (this != &o) {
            Reset();
            _broker = std::exchange(o._broker, nullptr);
            _token = std::exchange(o._token, 0);
        }
        return *this;
    }
    BrokerSubscription(const BrokerSubscription&) = delete;
    BrokerSubscription& operator=(const BrokerSubscription&) = delete;
    ~BrokerSubscription() { Reset(); }

    void Reset() {
        if (_broker && _token) _broker->Unsubscribe(_token);
        _broker = nullptr;
        _token = 0;
    }
    explicit operator bool() const { return _token != 0; }

private:
    IMessageBroker* _broker = nullptr;
    IMessageBroker::Token _token = 0;
};

} // namespace Engine
