/*
 * Keeps one channel per declared signal class and finds it by walking from a bus up through its
 * parents, so a subscription lives in the bus that declared the class, not necessarily the one it
 * was made on. Adding appends an entry; removing only marks it dead, and Compact erases it once no
 * dispatch of that channel is running. That lets handlers subscribe, unsubscribe or fire again in
 * the middle of a dispatch. Entries for member handlers hold a raw object pointer, so a subscriber
 * must unsubscribe before it is destroyed.
 */
#include "engine/di/SignalBus.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine {

size_t SignalBus::Channel::LiveCount() const {
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [](const Entry& e) { return e.alive; }));
}

void SignalBus::Channel::Compact() {
    // Erasing during a dispatch would shift the indexes it loops over. If a handler fires its own
    // class again, depth is 2; the inner dispatch leaves it at 1 and erases nothing, and the outer
    // one reaches 0 and cleans up.
    if (!dirty || depth > 0) return;
    std::erase_if(entries, [](const Entry& e) { return !e.alive; });
    dirty = false;
}

void SignalBus::DeclareChannel(std::type_index type, const std::string& name, Policy policy) {
    // An existing channel keeps its subscribers. A class that a parent has also declared gets a
    // separate channel here, which hides the parent's from this bus.
    auto& slot = _channels[type];
    if (!slot) {
        slot = std::make_unique<Channel>();
        slot->name = name;
    }
    slot->policy = policy;
}

SignalBus::Channel* SignalBus::FindChannel(std::type_index type) const {
    for (const SignalBus* bus = this; bus; bus = bus->_parent) {
        auto it = bus->_channels.find(type);
        if (it != bus->_channels.end()) return it->second.get();
    }
    return nullptr;
}

SignalBus::Channel* SignalBus::RequireChannel(std::type_index type, const std::string& name,
                                              const char* action) {
    Channel* ch = FindChannel(type);
    if (!ch) Log::ErrorF("SignalBus: signal {} {} but not declared by any container in reach", name, action);
    return ch;
}

SignalBus::Token SignalBus::Add(std::type_index type, const std::string& name, const Key& key,
                                std::function<void(const void*)> call) {
    Channel* ch = RequireChannel(type, name, "subscribed to");
    if (!ch) return 0;
    for (const Entry& e : ch->entries)
        if (e.alive && e.key.SameSubscription(key)) {
            Log::WarningF("SignalBus: the same handler subscribed twice to {}; kept one", name);
            return key.token;
        }
    ch->entries.push_back({key, std::move(call), true});
    // Member handlers carry token 0, so only callables get a token that can be used to
    // unsubscribe.
    return key.token;
}

void SignalBus::Remove(std::type_index type, const std::string& name, const Key& key) {
    Channel* ch = RequireChannel(type, name, "unsubscribed from");
    if (!ch) return;
    for (Entry& e : ch->entries)
        if (e.alive && e.key.SameSubscription(key)) {
            e.alive = false;
            ch->dirty = true;
            break;
        }
    ch->Compact();
}

void SignalBus::Unsubscribe(Token token) {
    // Zero is what a failed subscription returns and what member handlers carry, so it names
    // nothing to remove.
    if (token == 0) return;
    for (SignalBus* bus = this; bus; bus = bus->_parent)
        for (auto& [type, ch] : bus->_channels)
            for (Entry& e : ch->entries)
                if (e.alive && e.key.token == token && e.key.handlerType == typeid(void)) {
                    e.alive = false;
                    ch->dirty = true;
                    ch->Compact();
                    // Returning at once is required: Compact may have erased entries, which
                    // invalidates the iterators of the loop above.
                    return;
                }
}

void SignalBus::UnsubscribeAll(const void* owner) {
    for (SignalBus* bus = this; bus; bus = bus->_parent)
        for (auto& [type, ch] : bus->_channels) {
            for (Entry& e : ch->entries)
                if (e.alive && e.key.owner == owner) {
                    e.alive = false;
                    ch->dirty = true;
                }
            ch->Compact();
        }
}

void SignalBus::Dispatch(Channel& ch, const void* signal) {
    // Counts live entries, since dead ones can still be waiting in the deque for an outer dispatch
    // to finish.
    if (ch.LiveCount() == 0) {
        if (ch.policy == Policy::Required)
            Log::WarningF("SignalBus: required signal {} fired with no subscriber", ch.name);
        return;
    }
    // Only the handlers present when the fire began run; later ones wait for the next fire.
    struct DepthGuard {
        Channel& ch;
        explicit DepthGuard(Channel& c) : ch(c) { ++ch.depth; }
        // Done in a destructor so that depth drops even if a handler throws; otherwise the channel
        // would never compact again.
        ~DepthGuard() {
            --ch.depth;
            ch.Compact();
        }
    } guard(ch);
    const size_t count = ch.entries.size();
    for (size_t i = 0; i < count && i < ch.entries.size(); ++i) {
        Entry& e = ch.entries[i];
        if (e.alive) e.call(signal);
    }
}

} // namespace Engine
