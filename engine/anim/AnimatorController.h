#pragma once
// The state machine an Animator runs, loaded from a controller file: parameters, and layers of
// states (a clip, a speed, looping) joined by transitions (conditions on parameters, an exit time, a
// cross-fade). Shared and immutable once loaded; each Animator keeps its own parameter values and
// state times.
//
//   {"parameters": [{"name": "Win", "type": "Bool"}, {"name": "Hit", "type": "Trigger"}],
//    "layers": [{"name": "Base", "defaultState": "Idle",
//                "states": [{"name": "Idle", "clip": "anim/characters/idle"}, ...],
//                "transitions": [{"from": "Any State", "to": "Hit", "duration": 0.1,
//                                 "conditions": [{"parameter": "Hit", "mode": "If"}]}, ...]}]}
//
// A transition fires when all its conditions hold and, with an exit time, when the source state's
// normalized time reaches it (every loop for an exit time below 1 on a looping state). "Any State"
// transitions are checked before the current state's own, each in file order; a layer in a
// cross-fade checks none until it ends. The triggers a fired transition tests are consumed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Pose.h"
#include "engine/content/JsonRead.h"

namespace Engine {

enum class AnimatorParameterType { Bool, Trigger, Int, Float };
DR_ENUM_NAMES(AnimatorParameterType, {"Bool", AnimatorParameterType::Bool},
              {"Trigger", AnimatorParameterType::Trigger}, {"Int", AnimatorParameterType::Int},
              {"Float", AnimatorParameterType::Float})

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
DR_ENUM_NAMES(ConditionMode, {"If", ConditionMode::If}, {"IfNot", ConditionMode::IfNot},
              {"Greater", ConditionMode::Greater}, {"Less", ConditionMode::Less},
              {"Equals", ConditionMode::Equals}, {"NotEqual", ConditionMode::NotEqual})

enum class LayerBlending { Override, Additive };
DR_ENUM_NAMES(LayerBlending, {"Override", LayerBlending::Override}, {"Additive", LayerBlending::Additive})

// Bool and trigger values are 0 or 1 in `number`; ints are whole numbers in it.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultValue = 0;
};

struct AnimatorCondition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimatorState {
    std::string name;
    uint32_t nameHash = 0;
    std::shared_ptr<const AnimationClip> clip; // may be empty: the state then holds no pose
    float speed = 1;
    bool loop = false; // the clip's own flag unless the state says otherwise
    float length() const { return clip ? clip->length : 1.0f; }
};

struct AnimatorTransition {
    int from = -1; // -1: any state
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;               // normalized time of the source state
    float duration = 0.25f;           // seconds of cross-fade
    float offset = 0;                 // normalized start time in the destination
    bool canTransitionToSelf = false; // any-state transitions only
};

struct AnimatorLayer {
    std::string name;
    float weight = 1;
    LayerBlending blending = LayerBlending::Override;
    BoneMask mask;
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    int FindState(std::string_view name) const;
};

class AnimatorController {
public:
    std::string path; // the file it came from, for messages
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    void FromJson(JsonReader& r);

    int FindParameter(std::string_view name) const;
    int FindLayer(std::string_view name) const;

    // Logs `text` the first time `key` is reported for this controller, so an unknown name called
    // every frame by every character gives one line.
    void ReportOnce(std::string_view key, std::string_view text) const;

private:
    mutable std::vector<std::string> _reported;
};

// FNV-1a of the name: state name hashes in state info.
uint32_t AnimatorStringToHash(std::string_view name);

} // namespace Engine
