#include "game/objects/Keys.h"

#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace Vantor {

using namespace Engine;

// ---- Key ----

void Key::MoveToTarget(std::function<void()> onReached) {
    if (onReached) onReached();
}

void Key::MoveToMovingTarget(Transform* target, std::function<void()> onReached) {
    _captureSequence.Kill();
    _captureSequence = Sequence::Create();
    _captureSequence.Append(Tween::Scale(transform(), 1.2f, 0.1f))
        .Insert(0.1f, Tween::Scale(transform(), 0.0f, 0.2f))
        .SetTarget(this);
    StartRoutine(Chase(Ref<Transform>(target), std::move(onReached)));
}

Routine Key::Chase(Ref<Transform> target, std::function<void()> onReached) {
    while (target && Math::SqrMagnitude(target->position() - transform().position()) > 1.0f) {
        transform().SetPosition(
            Math::MoveTowards(transform().position(), target->position(), moveSpeed * Time::deltaTime()));
        co_await NextFrame{};
    }
    if (onReached) onReached();
}

// ---- KeysHolder ----

void KeysHolder::AddKey() {
    if (!keysRoot || !keyTopPrefab) return;
    GameObject* made = world().Instantiate(keyTopPrefab->gameObject(), keysRoot.get());
    Vector3 p = made->transform().localPosition();
    made->transform().SetLocalPosition({_lastLocalX, p.y, p.z});
    _keysOnTop.emplace_back(made->GetComponent<Key>());
    _lastLocalX += keysSeparation;
    Tween::LocalMoveX(*keysRoot, _lastLocalXParent, 0.5f);
    _lastLocalXParent -= keysSeparation * 0.5f;
}

void KeysHolder::RemoveKey() {
    if (_keysOnTop.empty()) return;
    Ref<Key> last = _keysOnTop.back();
    _keysOnTop.pop_back();
    if (last) world().Destroy(&last->gameObject());
    _lastLocalX -= keysSeparation;
    _lastLocalXParent += keysSeparation * 0.5f;
    // _lastLocalXParent is where the row goes when the next key comes; the keys left are centred
    // half a separation to the right of that.
    if (keysRoot) Tween::LocalMoveX(*keysRoot, _lastLocalXParent + keysSeparation * 0.5f, 0.5f);
}

bool KeysHolder::HasKey() const { return !_keysOnTop.empty(); }

// ---- LockedDoor ----

void LockedDoor::Unlock(Key* key) {
    if (!_locked) return;
    _locked = false;
    if (key) world().Destroy(&key->gameObject());
    if (lockMesh) {
        lockMesh->gameObject().SetActive(false);
        if (brokenLockMesh) world().Instantiate(*brokenLockMesh, lockMesh->position(), lockMesh->rotation());
    }
    if (door) Tween::LocalRotate(*door, Vector3(0, 90, 0), 0.5f);
}

} // namespace Vantor
