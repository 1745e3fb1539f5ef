/*
 * Runs a state machine over keyframed clips and writes the resulting local poses to bone
 * transforms. Advance takes at most one transition, moves the clock of the current state and,
 * during a cross-fade, of the previous one, then has Pose sample both clips and blend them.
 * Parameter values and state pointers belong to one controller, so the setters, Play and Advance
 * call Reset first when the controller has been swapped.
 */
#include <algorithm>
#include <cmath>

#include "core/Engine.h"
#include "platform/Animation.h"

namespace mm::platform {
namespace {

// Keys must be sorted by time. Outside their range the nearest end key holds; with no keys the
// result is false and out is left untouched.
template <class Key, class V, class Lerp>
bool SampleKeys(const std::vector<Key>& keys, float t, V Key::*field, Lerp lerp, V& out) {
  if (keys.empty()) return false;
  if (t <= keys.front().time) {
    out = keys.front().*field;
    return true;
  }
  if (t >= keys.back().time) {
    out = keys.back().*field;
    return true;
  }
  // The end checks above leave t strictly between the first and last key, so this finds neither
  // begin nor end and the key before it exists. With keys at 1 and 3, t = 1.5 blends a quarter of
  // the way.
  auto it = std::upper_bound(keys.begin(), keys.end(), t,
                             [](float v, const Key& k) { return v < k.time; });
  const Key& b = *it;
  const Key& a = *(it - 1);
  float span = b.time - a.time;
  out = lerp(a.*field, b.*field, span > 0 ? (t - a.time) / span : 1.0f);
  return true;
}

// Clip time for a state time: loops wrap, others hold their last frame.
float ClipTime(const AnimationClip& c, float t) {
  if (c.length <= 0) return 0;
  if (c.loop) {
    // fmod keeps the sign of t, so a state playing backwards needs the shift: with length 2, a
    // time of -0.5 becomes 1.5.
    float w = std::fmod(t, c.length);
    return w < 0 ? w + c.length : w;
  }
  return std::clamp(t, 0.0f, c.length);
}

struct BonePose {
  bool hasPos = false, hasRot = false;
  Vector3 pos;
  Quaternion rot;
};

BonePose SampleTrack(const BoneTrack& tr, float t) {
  BonePose p;
  p.hasPos = SampleKeys(tr.positions, t, &PositionKey::value, Vector3::LerpUnclamped, p.pos);
  Vector3 e;
  if (!tr.rotations.empty()) {
    // Slerp between neighbouring keys' rotations, not their Euler angles.
    auto lerpRot = [](Vector3 a, Vector3 b, float f) {
      Quaternion q = Quaternion::Slerp(Quaternion::Euler(a), Quaternion::Euler(b), f);
      return q.eulerAngles();
    };
    p.hasRot = SampleKeys(tr.rotations, t, &RotationKey::euler, lerpRot, e);
    // The sampled value passes through Euler angles and back because SampleKeys returns the type
    // of the key field, which is a Vector3 here.
    p.rot = Quaternion::Euler(e);
  }
  return p;
}

const BoneTrack* FindTrack(const AnimationClip* c, const std::string& bone) {
  // Accepting a null clip lets Pose look up tracks without first testing whether a side has one.
  if (!c) return nullptr;
  for (auto& t : c->tracks)
    if (t.bone == bone) return &t;
  return nullptr;
}

}  // namespace

void Animator::OnCreate() {
  // Parameters set before creation (by the scene) stay.
  if (built_ != controller) Reset();
  Pose();
}

void Animator::OnEnable() {
  if (auto* s = engine().Get<Animation>()) s->Add(this);
}

void Animator::OnDisable() {
  if (auto* s = engine().Get<Animation>()) s->Remove(this);
}

// Discards every parameter value and both states, since the state pointers refer into the old
// controller. The bone cache and the list of reported names survive.
void Animator::Reset() {
  built_ = controller;
  values_.clear();
  current_ = {};
  previous_ = {};
  fade_ = fadeLength_ = 0;
  if (!controller) return;
  for (auto& p : controller->parameters) {
    Value v{p.type};
    v.f = p.defaultFloat;
    v.b = p.type == ParameterType::Bool ? p.defaultBool : false;
    values_[p.name] = v;
  }
  // A default state that is unnamed or not found falls back to the first state; a controller
  // without states leaves nothing playing.
  const AnimatorState* s =
      controller->defaultState.empty() ? nullptr : FindState(controller->defaultState);
  if (!s && !controller->states.empty()) s = &controller->states.front();
  if (s) current_ = {s->name, s, 0};
}

Animator::Value* Animator::Find(std::string_view name, ParameterType type, const char* what) {
  if (built_ != controller) Reset();
  auto it = values_.find(std::string(name));
  if (it != values_.end() && it->second.type == type) return &it->second;
  std::string key(name);
  // A wrong name would otherwise be logged on every call. Each name is reported once per animator,
  // whether it is missing or has another type.
  if (std::find(reported_.begin(), reported_.end(), key) == reported_.end()) {
    reported_.push_back(key);
    engine().log().Error("Animator on \"" + gameObject().name + "\": no " + what + " parameter \"" +
                         key + "\"");
  }
  return nullptr;
}

const Animator::Value* Animator::Find(std::string_view name) const {
  auto it = values_.find(std::string(name));
  return it == values_.end() ? nullptr : &it->second;
}

void Animator::SetFloat(std::string_view name, float v) {
  if (Value* p = Find(name, ParameterType::Float, "float")) p->f = v;
}

float Animator::GetFloat(std::string_view name) const {
  const Value* p = Find(name);
  return p && p->type == ParameterType::Float ? p->f : 0.0f;
}

void Animator::SetBool(std::string_view name, bool v) {
  if (Value* p = Find(name, ParameterType::Bool, "bool")) p->b = v;
}

bool Animator::GetBool(std::string_view name) const {
  const Value* p = Find(name);
  return p && p->type == ParameterType::Bool && p->b;
}

void Animator::SetTrigger(std::string_view name) {
  if (Value* p = Find(name, ParameterType::Trigger, "trigger")) p->b = true;
}

void Animator::ResetTrigger(std::string_view name) {
  if (Value* p = Find(name, ParameterType::Trigger, "trigger")) p->b = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const Value* p = Find(name);
  return p && p->type == ParameterType::Trigger && p->b;
}

// Elapsed time in clip lengths, not wrapped for loops: 3 seconds into a 2 second clip gives 1.5. A
// state without a usable clip counts as one second long.
float Animator::normalizedTime() const {
  if (!current_.state) return 0;
  const AnimationClip* c = current_.state->clip.get();
  float len = c && c->length > 0 ? c->length : 1.0f;
  return current_.time / len;
}

const AnimatorState* Animator::FindState(std::string_view name) const {
  if (!controller) return nullptr;
  for (auto& s : controller->states)
    if (s.name == name) return &s;
  return nullptr;
}

// Cuts to the state without a fade and poses at once, restarting it if it is already current. An
// unknown name changes nothing.
void Animator::Play(std::string_view state) {
  if (built_ != controller) Reset();
  if (const AnimatorState* s = FindState(state)) {
    Enter(s, 0);
    Pose();
  }
}

// All conditions must hold, so an empty list passes. A parameter that is missing or of the wrong
// type fails the transition instead of being ignored.
bool Animator::ConditionsHold(const Transition& t) const {
  for (auto& c : t.conditions) {
    const Value* v = Find(c.parameter);
    if (!v) return false;
    switch (c.mode) {
      case Condition::Mode::Greater:
        if (!(v->type == ParameterType::Float && v->f > c.threshold)) return false;
        break;
      case Condition::Mode::Less:
        if (!(v->type == ParameterType::Float && v->f < c.threshold)) return false;
        break;
      case Condition::Mode::If:
        // If accepts a set bool or a set trigger, while IfNot below accepts bools only, so an
        // unset trigger never satisfies it.
        if (!(v->type != ParameterType::Float && v->b)) return false;
        break;
      case Condition::Mode::IfNot:
        if (!(v->type == ParameterType::Bool && !v->b)) return false;
        break;
    }
  }
  return true;
}

void Animator::UseTriggers(const Transition& t) {
  for (auto& c : t.conditions) {
    auto it = values_.find(c.parameter);
    if (it != values_.end() && it->second.type == ParameterType::Trigger) it->second.b = false;
  }
}

void Animator::Enter(const AnimatorState* s, float fade) {
  // The outgoing state keeps its clock and goes on playing during the fade. Interrupting a running
  // fade drops the older state, and the new blend starts from the one that was fading in.
  if (fade > 0 && current_.state) {
    previous_ = current_;
    fade_ = 0;
    fadeLength_ = fade;
  } else {
    previous_ = {};
    fade_ = fadeLength_ = 0;
  }
  current_ = {s->name, s, 0};
}

void Animator::Advance(float dt, bool pose) {
  if (built_ != controller) {
    Reset();
    Pose();
  }
  if (!controller || !current_.state) return;
  // The animator's speed scales clip time and fade progress alike; a state's own speed, applied
  // below, affects only its clip time.
  dt *= speed;

  // One transition a frame: any-state ones may cut into a cross-fade, the current state's
  // own wait for it to finish.
  for (int pass = 0; pass < 2; ++pass) {
    bool taken = false;
    for (auto& t : controller->transitions) {
      const bool any = t.from.empty();
      if ((pass == 0) != any) continue;
      if (!any && (t.from != current_.name || IsInTransition())) continue;
      if (any && t.to == current_.name && !t.canTransitionToSelf) continue;
      // Exit times are in clip lengths, so 0.9 on a 2 second clip opens at 1.8 seconds. The
      // unwrapped time also lets a value above 1 wait for a later loop.
      if (t.hasExitTime && normalizedTime() < t.exitTime) continue;
      if (!t.hasExitTime && t.conditions.empty()) continue;  // would fire every frame
      if (!ConditionsHold(t)) continue;
      const AnimatorState* to = FindState(t.to);
      if (!to) continue;
      // Triggers are consumed only here, once the target is known to exist, so one set while its
      // transition is blocked stays pending for a later frame.
      UseTriggers(t);
      Enter(to, std::max(0.0f, t.duration));
      taken = true;
      break;
    }
    if (taken) break;
  }

  // This runs after the transition choice, so a state entered this frame already advances by the
  // full step.
  current_.time += dt * current_.state->speed;
  if (IsInTransition()) {
    if (previous_.state) previous_.time += dt * previous_.state->speed;
    fade_ += dt;
    // The finished fade is cleared before posing, so the old clip is no longer sampled in this
    // frame.
    if (fade_ >= fadeLength_) {
      fade_ = fadeLength_ = 0;
      previous_ = {};
    }
  }
  if (pose) Pose();
}

// Resolves a slash-separated path from the animator's own transform, which an empty path names.
// Hits are cached as object references, and one that has gone null is looked up again. Failures
// are not cached, so a bone added later is still found.
Transform* Animator::Bone(const std::string& path) {
  auto it = bones_.find(path);
  if (it != bones_.end())
    if (GameObject* g = it->second.get()) return &g->transform();
  Transform* t = &transform();
  size_t start = 0;
  while (t && start <= path.size() && !path.empty()) {
    size_t slash = path.find('/', start);
    std::string name = path.substr(start, slash == std::string::npos ? slash : slash - start);
    t = t->Find(name);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (t) bones_[path] = Ref<GameObject>(&t->gameObject());
  return t;
}

void Animator::Pose() {
  if (!current_.state) return;
  const AnimationClip* cur = current_.state->clip.get();
  const AnimationClip* prev =
      IsInTransition() && previous_.state ? previous_.state->clip.get() : nullptr;
  // Weight of the current state: 0.1 seconds into a 0.4 second fade gives 0.25, leaving three
  // quarters to the previous pose.
  const float w = IsInTransition() ? Clamp01(fade_ / fadeLength_) : 1.0f;
  const float tc = cur ? ClipTime(*cur, current_.time) : 0;
  const float tp = prev ? ClipTime(*prev, previous_.time) : 0;

  auto apply = [&](const std::string& bone, const BoneTrack* a, const BoneTrack* b) {
    Transform* t = Bone(bone);
    if (!t) return;
    BonePose pa = a ? SampleTrack(*a, tp) : BonePose{};
    BonePose pb = b ? SampleTrack(*b, tc) : BonePose{};
    // A property only one side animates blends from or to where the bone stands.
    Vector3 pos = t->localPosition();
    Quaternion rot = t->localRotation();
    if (pa.hasPos || pb.hasPos)
      pos = Vector3::LerpUnclamped(pa.hasPos ? pa.pos : pos, pb.hasPos ? pb.pos : pos, w);
    if (pa.hasRot || pb.hasRot)
      rot = Quaternion::Slerp(pa.hasRot ? pa.rot : rot, pb.hasRot ? pb.rot : rot, w);
    if (pa.hasPos || pb.hasPos || pa.hasRot || pb.hasRot) t->SetLocalPose(pos, rot);
  };
  if (cur)
    for (auto& tr : cur->tracks) apply(tr.bone, FindTrack(prev, tr.bone), &tr);
  // Bones shared by both clips were blended in the loop above; handling them again here would
  // blend from the pose just written.
  if (prev)
    for (auto& tr : prev->tracks)
      if (!FindTrack(cur, tr.bone)) apply(tr.bone, &tr, nullptr);
}

}  // namespace mm::platform
