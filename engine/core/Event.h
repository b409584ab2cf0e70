#pragma once
// A multicast callback list owned by one component (the owner-to-listener links that are not
// signals). Copying an owner does not copy its listeners: a clone starts with none.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Event() = default;
    Event(const Event&) {}
    Event& operator=(const Event&) { return *this; }

    Token Add(Handler h) {
        _handlers.push_back({++_next, std::move(h)});
        return _next;
    }
    void Remove(Token t) {
        for (auto& e : _handlers)
            if (e.token == t) e.handler = nullptr;
    }
    void Clear() { _handlers.clear(); }
    bool Empty() const {
        for (auto& e : _handlers)
            if (e.handler) return false;
        return true;
    }

    // Listeners added while invoking run from the next invoke; removed ones are skipped at once.
    void Invoke(Args... args) {
        size_t n = _handlers.size();
        ++_depth;
        for (size_t i = 0; i < n && i < _handlers.size(); ++i) {
            if (_handlers[i].handler) {
                auto h = _handlers[i].handler;
                h(args...);
            }
        }
        if (--_depth == 0) std::erase_if(_handlers, [](const Entry& e) { return !e.handler; });
    }
    void operator()(Args... args) { Invoke(args...); }
    Token operator+=(Handler h) { return Add(std::move(h)); }

private:
    struct Entry {
        Token token;
        Handler handler;
    };
    std::vector<Entry> _handlers;
    Token _next = 0;
    int _depth = 0;
};

} // namespace Engine
