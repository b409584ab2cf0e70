#pragma once
// Keys collected on top of the screen, and doors with a lock that a key opens.
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/tween/Tween.h"

namespace Vantor {

class Key : public Engine::Component {
    DR_COMPONENT(Key)
public:
    void MoveToTarget(std::function<void()> onReached);
    // Pops the key (up to 1.2, then down to nothing) while it flies to `target`; `onReached` runs
    // once it is within one unit.
    void MoveToMovingTarget(Engine::Transform* target, std::function<void()> onReached);

    float moveSpeed = 5.0f;

private:
    Engine::Routine Chase(Engine::Ref<Engine::Transform> target, std::function<void()> onReached);
    Engine::Sequence _captureSequence;
};

class KeysHolder : public Engine::Component {
    DR_COMPONENT(KeysHolder)
public:
    void AddKey();
    void RemoveKey();
    bool HasKey() const;
    int KeyCount() const { return static_cast<int>(_keysOnTop.size()); }

    Engine::Ref<Engine::Transform> keysRoot;
    Engine::Ref<Key> keyTopPrefab;
    float keysSeparation = 0.3f;

private:
    float _lastLocalX = 0;
    float _lastLocalXParent = 0;
    std::vector<Engine::Ref<Key>> _keysOnTop;
};

class ILock {
public:
    virtual ~ILock() = default;
    virtual void Unlock(Key* key) = 0;
    virtual bool Locked() const = 0;
};

class LockedDoor : public Engine::Component, public ILock {
    DR_COMPONENT(LockedDoor)
public:
    void Unlock(Key* key) override;
    bool Locked() const override { return _locked; }

    Engine::Ref<Engine::Transform> door;
    Engine::Ref<Engine::Transform> lockMesh;
    Engine::Ref<Engine::GameObject> brokenLockMesh; // template

private:
    bool _locked = true;
};

} // namespace Vantor
