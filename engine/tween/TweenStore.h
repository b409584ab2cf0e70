#pragma once
// Owns every tween of one world. Tweens live in numbered slots with a generation, so a handle
// (slot, generation) to a dead tween reads inactive even after its slot is reused. A killed tween
// is only marked dead; its memory goes at the end of the next tween phase, when nothing can still
// be running inside it.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/tween/TweenCore.h"

namespace Engine::TweenDetail {

class Store : public std::enable_shared_from_this<Store> {
public:
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store();

    template <typename T>
    T* Create() {
        auto core = std::make_unique<T>();
        T* raw = core.get();
        Adopt(std::move(core));
        return raw;
    }
    // The live tween in `slot`, if it is still the one of `generation`.
    Core* Get(uint32_t slot, uint32_t generation) const;
    uint32_t Generation(uint32_t slot) const { return slot < _slots.size() ? _slots[slot].generation : 0; }

    void Update(float deltaTime, float unscaledDeltaTime);

    // Nested tweens belong to their sequence: killing or completing one on its own is refused.
    void Kill(Core& core, bool complete);
    void KillSilently(Core& core);
    void Complete(Core& core);
    // Children of a sequence stop being roots; the sequence drives them from now on.
    void Nest(Core& child, SequenceCore& parent);

    int KillAll(bool complete);
    int KillAll(const Object* target, bool complete);
    int KillById(std::string_view id, bool complete);
    bool IsTweening(const Object* target, bool onlyPlaying) const;
    bool IsTweening(std::string_view id) const;
    size_t ActiveCount() const;

    Ease defaultEase = Ease::OutQuad;

private:
    struct Slot {
        std::unique_ptr<Core> core;
        uint32_t generation = 1;
    };
    void Adopt(std::unique_ptr<Core> core);
    void MarkDead(Core& core, bool fireOnKill);
    void FreeDead();
    void Free(Core& core);
    template <typename Pred>
    int KillWhere(Pred&& pred, bool complete);

    std::vector<Slot> _slots;
    std::vector<uint32_t> _free;
    std::vector<Core*> _roots; // top-level tweens in creation order
    std::vector<Core*> _dead;  // dead roots waiting to be freed
    bool _compact = false;
};

} // namespace Engine::TweenDetail
