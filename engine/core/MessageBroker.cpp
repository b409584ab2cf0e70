/*
 * Keeps one list of handlers per message type, plus a map from token to type so that Unsubscribe
 * searches a single list. Removal only marks an entry dead; the entry is erased once no publish is
 * running on its channel, which keeps indices and running handlers valid during a dispatch.
 */
#include "engine/core/MessageBroker.h"

#include <algorithm>

namespace Engine {

MessageBroker& MessageBroker::Default() {
    static MessageBroker broker;
    return broker;
}

void MessageBroker::Channel::Compact() {
    if (!dirty || depth > 0) return;
    std::erase_if(entries, [](const Entry& e) { return !e.alive; });
    dirty = false;
}

IMessageBroker::Token MessageBroker::SubscribeRaw(std::type_index type,
                                                  std::function<void(const void*)> call) {
    Token token = ++_next;
    _channels[type].entries.push_back({token, std::move(call), true});
    _tokens.emplace(token, type);
    return token;
}

void MessageBroker::Unsubscribe(Token token) {
    auto it = _tokens.find(token);
    if (it == _tokens.end()) return;
    Channel& ch = _channels[it->second];
    _tokens.erase(it);
    for (Entry& e : ch.entries)
        if (e.alive && e.token == token) {
            // The stored function stays intact, because a handler may be unsubscribing itself
            // while it runs.
            e.alive = false;
            ch.dirty = true;
            break;
        }
    ch.Compact();
}

// Channels are emptied but kept, since a running publish may hold a reference to one.
void MessageBroker::Clear() {
    for (auto& [type, ch] : _channels) {
        for (Entry& e : ch.entries)
            e.alive = false;
        ch.dirty = true;
        ch.Compact();
    }
    _tokens.clear();
}

void MessageBroker::PublishRaw(std::type_index type, const void* message) {
    auto it = _channels.find(type);
    if (it == _channels.end()) return;
    Channel& ch = it->second;
    // Restores the depth even if a handler throws. In a nested publish of the same type the inner
    // guard lowers depth from 2 to 1, so only the outer one compacts.
    struct DepthGuard {
        Channel& ch;
        explicit DepthGuard(Channel& c) : ch(c) { ++ch.depth; }
        ~DepthGuard() {
            --ch.depth;
            ch.Compact();
        }
    } guard(ch);
    // Only the handlers present when the publish began run.
    const size_t count = ch.entries.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = ch.entries[i];
        if (e.alive) e.call(message);
    }
}

size_t MessageBroker::CountRaw(std::type_index type) const {
    auto it = _channels.find(type);
    if (it == _channels.end()) return 0;
    return static_cast<size_t>(std::count_if(it->second.entries.begin(), it->second.entries.end(),
                                             [](const Entry& e) { return e.alive; }));
}

} // namespace Engine
