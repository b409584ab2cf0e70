#pragma once
// A list of named run-time options for tool panels: switches, numbers, read-only texts and
// actions, each in a category, with the functions that read and change it. A panel lists what is
// registered in registration order and needs to know nothing of what an option does, so a new
// option is one Add call.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace Engine {

struct OptionEntry {
    enum class Kind { Bool, Int, Float, Text, Action };
    std::string category;
    std::string name;
    Kind kind = Kind::Action;
    // The getter of the kind's type; a missing setter makes the option read-only.
    std::function<bool()> getBool;
    std::function<void(bool)> setBool;
    std::function<int()> getInt;
    std::function<void(int)> setInt;
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<std::string()> getText;
    std::function<void()> action;

    bool readOnly() const {
        switch (kind) {
        case Kind::Bool:
            return !setBool;
        case Kind::Int:
            return !setInt;
        case Kind::Float:
            return !setFloat;
        case Kind::Text:
            return true;
        case Kind::Action:
            return false;
        }
        return true;
    }
};

class OptionRegistry {
public:
    OptionEntry& AddBool(std::string category, std::string name, std::function<bool()> get,
                         std::function<void(bool)> set = {}) {
        OptionEntry& e = Add(std::move(category), std::move(name), OptionEntry::Kind::Bool);
        e.getBool = std::move(get);
        e.setBool = std::move(set);
        return e;
    }
    OptionEntry& AddInt(std::string category, std::string name, std::function<int()> get,
                        std::function<void(int)> set = {}) {
        OptionEntry& e = Add(std::move(category), std::move(name), OptionEntry::Kind::Int);
        e.getInt = std::move(get);
        e.setInt = std::move(set);
        return e;
    }
    OptionEntry& AddFloat(std::string category, std::string name, std::function<float()> get,
                          std::function<void(float)> set = {}) {
        OptionEntry& e = Add(std::move(category), std::move(name), OptionEntry::Kind::Float);
        e.getFloat = std::move(get);
        e.setFloat = std::move(set);
        return e;
    }
    OptionEntry& AddText(std::string category, std::string name, std::function<std::string()> get) {
        OptionEntry& e = Add(std::move(category), std::move(name), OptionEntry::Kind::Text);
        e.getText = std::move(get);
        return e;
    }
    OptionEntry& AddAction(std::string category, std::string name, std::function<void()> action) {
        OptionEntry& e = Add(std::move(category), std::move(name), OptionEntry::Kind::Action);
        e.action = std::move(action);
        return e;
    }

    // In registration order.
    const std::vector<OptionEntry>& entries() const { return _entries; }
    // Categories in the order their first option was registered.
    std::vector<std::string> categories() const {
        std::vector<std::string> out;
        for (const auto& e : _entries)
            if (std::find(out.begin(), out.end(), e.category) == out.end()) out.push_back(e.category);
        return out;
    }
    const OptionEntry* Find(const std::string& name) const {
        for (const auto& e : _entries)
            if (e.name == name) return &e;
        return nullptr;
    }

private:
    OptionEntry& Add(std::string category, std::string name, OptionEntry::Kind kind) {
        OptionEntry& e = _entries.emplace_back();
        e.category = std::move(category);
        e.name = std::move(name);
        e.kind = kind;
        return e;
    }
    std::vector<OptionEntry> _entries;
};

} // namespace Engine
