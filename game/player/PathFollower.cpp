/*
 * Each frame this carries the object towards one sample of the path and picks the next once that
 * sample is reached, raising events when the sample belongs to a new node. StartFollow goes back
 * to the first sample through ResetToStart and then sets follow, without which Update does
 * nothing. Movement goes through StepMove, which also tilts the object and refreshes
 * relativePosition. _index is the sample being headed for, not the one last passed; once it equals
 * the sample count, the end is due.
 */
#include "game/player/PathFollower.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace Vantor {

using namespace Engine;
using Korvel::PathCreator::Block;
using Korvel::PathCreator::Node;

// A ride whose first node is a trigger begins halted: the trigger is raised here because Update
// raises one only when the node changes.
void PathFollower::StartFollow() {
    if (!path) return;
    auto blocks = path->Blocks();
    ResetToStart(blocks.size() > 1 ? blocks[1] : nullptr);
    if (_activeNode && _activeNode->isTrigger) {
        // Cleared before the event, so a listener that sets follow again has the last word.
        follow = false;
        onTriggerReached.Invoke(_activeNode->triggerIndex);
    } else {
        follow = true;
    }
}

// Needs a path; both callers check for one. With no samples the object stays where it is.
void PathFollower::ResetToStart(Block* nextBlock) {
    _index = 0;
    relativePosition = 0.0f;
    const auto& positions = path->Positions();
    if (!positions.empty()) transform().SetPosition(positions[0]);
    auto nodes = path->Nodes();
    _activeNode = nodes.empty() ? nullptr : nodes[0];
    _nextBlock = nextBlock;
}

void PathFollower::Update() {
    if (!follow || !path) return;
    const auto& positions = path->Positions();
    const int count = static_cast<int>(positions.size());

    // With 4 samples _index becomes 4 in the frame that reaches sample 3, and the next Update
    // raises the end. An empty path is at its end at once. Without loop _index stays at the count,
    // so setting follow again raises the end again instead of moving.
    if (_index >= count) {
        onEndReached.Invoke();
        if (!loop) {
            follow = false;
            return;
        }
        // Starting over raises no trigger for the first node.
        auto blocks = path->Blocks();
        ResetToStart(blocks.empty() ? nullptr : blocks[0]);
        if (count == 0) return;
    }

    Vector3 target = positions[static_cast<size_t>(_index)];
    if (Math::Distance(transform().position(), target) > 0.0001f) {
        StepMove(target);
        if (lookFollow && _nextBlock) {
            Vector3 p = transform().position();
            Vector3 b = _nextBlock->transform().position();
            // The aim point takes the rider's own height, so the look has no pitch of its own.
            Vector3 aim{b.x, p.y, b.z};
            // A block straight above or below gives no direction to look in.
            if (Math::SqrMagnitude(aim - p) > 1e-12f) {
                Quaternion look = Math::LookRotation(aim - p);
                transform().SetRotation(
                    Math::Slerp(transform().rotation(), look, lookSpeed * Time::deltaTime()));
            }
        }
        return;
    }

    ++_index;
    if (_index >= count) return;
    // No frame is spent standing on a reached sample: move on towards the next one at once.
    StepMove(positions[static_cast<size_t>(_index)]);

    // The step above still used the old node's speed multiplier; the new node's counts from the
    // next frame.
    Node* node = path->GetNode(_index);
    if (node == _activeNode.get()) return;
    _activeNode = node;
    Node* next = path->GetNextNode(node);
    _nextNode = next;
    Block* block = next ? next->GetBlock() : nullptr;

    if (node && node->isTrigger) {
        follow = false;
        onTriggerReached.Invoke(node->triggerIndex);
    }
    // Several nodes leading to one block announce it once. A next node without a block is
    // announced as null each time, which lets listeners drop what they held.
    if (next && (block != _nextBlock.get() || block == nullptr)) {
        _nextBlock = block;
        onApproachingBlock.Invoke(block);
    }
}

// One step is moveSpeed, scaled by the active node if it overrides speed, times the frame time: 10
// at 0.02 s gives 0.2. MoveTowards stops at the point, so a large step cannot overshoot a sample.
void PathFollower::StepMove(const Vector3& point) {
    float speed = moveSpeed;
    if (_activeNode && _activeNode->overrideSpeed) speed *= _activeNode->speedMultiplier;
    float step = speed * Time::deltaTime();
    transform().SetPosition(Math::MoveTowards(transform().position(), point, step));
    const auto& normals = path->Normals();
    if (_index >= 0 && _index < static_cast<int>(normals.size()))
        TiltTowards(normals[static_cast<size_t>(_index)], step);
    int count = static_cast<int>(path->Positions().size());
    // Counts whole samples, not distance. With 4 samples the ride reports 0, 0.25, 0.5 and 0.75
    // and does not get to 1.
    relativePosition = count > 0 ? static_cast<float>(_index) / static_cast<float>(count) : 0.0f;
}

// Shares the movement's step, so a faster rider also tilts faster. Turning from the old up to the
// new one leaves the heading otherwise alone.
void PathFollower::TiltTowards(const Vector3& normal, float maxStep) {
    Vector3 up = transform().up();
    Vector3 newUp = Math::MoveTowards(up, normal, maxStep);
    // Moving between opposite vectors can pass through zero, which has no direction.
    if (Math::SqrMagnitude(newUp) < 1e-12f) return;
    Quaternion delta = Math::FromToRotation(up, newUp);
    transform().SetRotation(delta * transform().rotation());
}

// Places the object from relativePosition without touching _index or follow, so a running ride
// still heads for its old sample.
void PathFollower::SetRelativePosition() {
    if (!path) return;
    path->CreatePath();
    const auto& positions = path->Positions();
    if (positions.empty()) return;
    int count = static_cast<int>(positions.size());
    // With 10 samples 0.5 gives sample 5; 1.0 gives 10 and is held to 9, and a negative value ends
    // at 0.
    int k = std::min(static_cast<int>(std::floor(relativePosition * static_cast<float>(count))), count - 1);
    k = std::max(k, 0);
    transform().SetPosition(positions[static_cast<size_t>(k)]);
    Vector3 up = transform().up();
    transform().SetRotation(Math::FromToRotation(up, path->Normals()[static_cast<size_t>(k)]) *
                            transform().rotation());
}

// Leaves follow and _index as they are; StartFollow is what begins the ride.
void PathFollower::StartFollowPath() {
    if (path) path->CreatePath();
}

} // namespace Vantor
