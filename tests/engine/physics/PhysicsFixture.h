#pragma once
// A headless engine with physics and a scripted input, and helpers to lay out colliders.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/Engine.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "support/TestSupport.h"

namespace mm::physicstest {

using namespace mm::platform;

// Input whose axes and look delta the test sets.
class FakeInput : public Input, public Service {
 public:
  std::map<std::string, float, std::less<>> axes;
  Vector2 look;
  float GetAxis(std::string_view name) const override {
    auto it = axes.find(name);
    return it == axes.end() ? 0.0f : it->second;
  }
  Vector2 lookDelta() const override { return look; }
  bool GetButton(std::string_view) const override { return false; }
  bool GetButtonDown(std::string_view) const override { return false; }
};

class PhysicsTest : public ::testing::Test {
 public:
  PhysicsTest() : physics(InstallPhysics(t.engine)) {}

  Engine& e() { return t.engine; }

  FakeInput& AddInput() { return e().AddService<Input>(std::make_unique<FakeInput>()); }

  BoxCollider& Box(const std::string& name, Vector3 pos, Vector3 size, int layer = Layers::Default,
                   Transform* parent = nullptr) {
    GameObject& o = e().CreateObject(name, parent);
    o.layer = layer;
    o.transform().SetPosition(pos);
    return o.AddComponent<BoxCollider>(Vector3::zero(), size);
  }
  SphereCollider& Ball(const std::string& name, Vector3 pos, float radius,
                       int layer = Layers::Default) {
    GameObject& o = e().CreateObject(name);
    o.layer = layer;
    o.transform().SetPosition(pos);
    return o.AddComponent<SphereCollider>(Vector3::zero(), radius);
  }
  // A flat ground: a box whose top face is at height `top`.
  BoxCollider& Ground(float top = 0, float size = 200) {
    return Box("Ground", {0, top - 0.5f, 0}, {size, 1, size}, Layers::Ground);
  }
  // Runs whole fixed steps of 0.02 s, one frame each.
  void Steps(int n) { e().RunFrames(n, 0.02f); }

  test::TestEngine t;
  Physics& physics;
};

}  // namespace mm::physicstest
