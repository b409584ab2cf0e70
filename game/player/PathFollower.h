#pragma once
// Moves the rider from sample to sample of the level's Path at a set speed, tilting it to the
// samples' normals, and reports trigger nodes, the next block and the end of the track.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/path/Path.h"

namespace Vantor {

class PathFollower : public Engine::Component {
    DR_COMPONENT(PathFollower)
public:
    Engine::Ref<Korvel::PathCreator::Path> path;
    bool follow = false;
    bool lookFollow = false;
    bool loop = false;
    float relativePosition = 0.0f;
    float moveSpeed = 10.0f;
    float lookSpeed = 5.0f;

    Engine::Event<int> onTriggerReached;
    Engine::Event<Korvel::PathCreator::Block*> onApproachingBlock;
    Engine::Event<> onEndReached;

    void Update() override;

    void StartFollow();
    void StepMove(const Engine::Vector3& point);
    void SetRelativePosition();
    void StartFollowPath();

    Korvel::PathCreator::Node* ActiveNode() const { return _activeNode.get(); }
    bool Follow() const { return follow; }
    void SetFollow(bool v) { follow = v; }
    float RelativePosition() const { return relativePosition; }
    float MoveSpeed() const { return moveSpeed; }
    void SetMoveSpeed(float v) { moveSpeed = v; }
    int Index() const { return _index; }

private:
    void TiltTowards(const Engine::Vector3& normal, float maxStep);
    void ResetToStart(Korvel::PathCreator::Block* nextBlock);

    int _index = 0;
    Engine::Ref<Korvel::PathCreator::Node> _activeNode;
    Engine::Ref<Korvel::PathCreator::Block> _nextBlock;
    Engine::Ref<Korvel::PathCreator::Node> _nextNode;
};

} // namespace Vantor
