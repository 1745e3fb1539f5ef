#pragma once
// Animation state machines: an Animator on a character's root plays keyframe clips on named
// child bones, switching states by transitions on its parameters.
//
//   animator->SetFloat("Move", 1.5f);
//   animator->SetTrigger("Attack");
//   animator->SetEnabled(false);        // off as a whole: the pose stays as it stands
//
// Animators advance with scaled game time in the animation service's Update, after every
// component's Update, so parameters set in a frame take effect in the same frame.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Math.h"

namespace mm::platform {

// --- clips ---

struct PositionKey {
  float time;
  Vector3 value;  // local position
};
struct RotationKey {
  float time;
  Vector3 euler;  // local rotation, Euler degrees
};

// Keys of one bone. Empty key lists leave that property alone.
struct BoneTrack {
  // Path of the bone below the animator's object, names separated by '/' ("Body/Head");
  // "" is the animator's own object.
  std::string bone;
  std::vector<PositionKey> positions;  // sorted by time
  std::vector<RotationKey> rotations;  // sorted by time
};

// A clip of our own: linear keys, rotations blended by slerp.
struct AnimationClip {
  std::string name;
  float length = 1;  // seconds
  bool loop = true;
  std::vector<BoneTrack> tracks;
};
using ClipRef = std::shared_ptr<const AnimationClip>;

// --- state graph ---

enum class ParameterType { Float, Bool, Trigger };

struct Parameter {
  std::string name;
  ParameterType type = ParameterType::Float;
  float defaultFloat = 0;
  bool defaultBool = false;
};

struct Condition {
  enum class Mode {
    Greater,  // float parameter > threshold
    Less,     // float parameter < threshold
    If,       // bool true, or trigger set (the trigger is used up by the transition)
    IfNot,    // bool false
  };
  std::string parameter;
  Mode mode = Mode::If;
  float threshold = 0;
};

struct Transition {
  std::string from;  // a state name, or "" for any state
  std::string to;
  std::vector<Condition> conditions;  // all must hold; none: only the exit time counts
  bool hasExitTime = false;
  float exitTime = 1;                // normalised time of `from` at or after which it may leave
  float duration = 0.15f;            // cross-fade seconds; 0 cuts
  bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
  std::string name;
  ClipRef clip;  // null holds the pose
  float speed = 1;
};

// The authored machine, shared by every animator of the same creature kind.
struct AnimatorController {
  std::vector<Parameter> parameters;
  std::vector<AnimatorState> states;
  std::string defaultState;  // "" for the first state
  // Tried in order each frame; any-state ones (from "") before the current state's own.
  std::vector<Transition> transitions;
};
using ControllerRef = std::shared_ptr<const AnimatorController>;

// --- the component ---

class Animator : public Component {
 public:
  ControllerRef controller;
  float speed = 1;  // multiplies every state's speed
  // Metres. Beyond this distance from every camera the bones are left where they stand
  // (states, times and transitions still advance, so the pose is right once in view); 0
  // never culls, nor does a world without cameras.
  float cullDistance = 0;

  // Parameters. Unknown names, or a name of another type, change nothing and log one line
  // per name (a scene error).
  void SetFloat(std::string_view name, float v);
  float GetFloat(std::string_view name) const;
  void SetBool(std::string_view name, bool v);
  bool GetBool(std::string_view name) const;
  // A trigger stays set until a transition uses it or ResetTrigger clears it.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool IsTriggerSet(std::string_view name) const;

  // The state playing (the destination during a cross-fade); "" without a controller.
  const std::string& currentState() const { return current_.name; }
  // Time in the current state divided by its clip length (grows past 1; loops wrap the pose).
  float normalizedTime() const;
  bool IsInTransition() const { return fadeLength_ > 0; }
  // Jumps to a state at once (no cross-fade). Unknown names change nothing.
  void Play(std::string_view state);

  // One step of `dt` seconds: transitions, then clip sampling onto the bones (unless `pose`
  // is false: culled). Called by the animation service.
  void Advance(float dt, bool pose = true);

 protected:
  // Engine: once, when the object first lies active in a loaded scene; enters the default
  // state and poses it.
  void OnCreate() override;
  // Engine: on enable/disable; joins and leaves the animation service's list. A disabled
  // animator keeps its bones where they stand.
  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Playing {
    std::string name;
    const AnimatorState* state = nullptr;
    float time = 0;  // seconds in the state
  };
  struct Value {
    ParameterType type;
    float f = 0;
    bool b = false;
  };
  void Reset();
  Value* Find(std::string_view name, ParameterType type, const char* what);
  const Value* Find(std::string_view name) const;
  const AnimatorState* FindState(std::string_view name) const;
  bool ConditionsHold(const Transition& t) const;
  void UseTriggers(const Transition& t);
  void Enter(const AnimatorState* s, float fade);
  void Pose();
  Transform* Bone(const std::string& path);

  ControllerRef built_;  // the controller the parameters were built from
  std::unordered_map<std::string, Value> values_;
  std::unordered_map<std::string, Ref<GameObject>> bones_;
  std::vector<std::string> reported_;
  Playing current_;
  Playing previous_;  // the state fading out
  float fade_ = 0;
  float fadeLength_ = 0;
};

// The animation service.
class Animation {
 public:
  virtual ~Animation() = default;
  // For Animator: enabled animators advance each frame.
  virtual void Add(Animator* a) = 0;
  virtual void Remove(Animator* a) = 0;
};

}  // namespace mm::platform
