#pragma once
// Rigid-body physics as the game sees it: collider and rigid-body components, and the
// physics service with ray and sphere queries.
//
// Contract: the engine owns the service and each object owns its components; the world only
// keeps a record of each live collider, body and joint, and lets go of it as soon as the
// component stops being live. Queries see every change made so far and return values. A kept
// RaycastHit is safe across frames: its `collider` reads empty once what it hit is destroyed
// or marked for destruction. The raw pointers from OverlapSphere and attachedRigidbody() hold
// within the frame (unless something is destroyed at once): keep a ColliderRef or a Ref past
// it. A joint whose body is destroyed breaks for good and leaves nothing in the world.
//
// Reach the service as `engine().Get<platform::Physics>()` (null when the engine has no
// physics; colliders and bodies then do nothing). The engine steps the world in its fixed
// steps, after the components' FixedUpdate, and writes the poses of moving bodies back to
// their transforms.
//
// Transforms are the truth between steps: any change made by game code (move, re-parent,
// scale, create, activate, deactivate, destroy, enable or disable a collider) is seen by the
// very next query or step, in the same frame.
//
// Layers are the carrying object's layer (GameObject::layer, see mm::Layers). Queries test
// each collider's own object's layer; the simulation filters a body by its own object's
// layer through the collision matrix below.
#include <memory>
#include <optional>
#include <vector>

#include "core/Component.h"
#include "core/GameObject.h"
#include "core/Math.h"
#include "core/Mesh.h"

namespace mm {
class Engine;
}

namespace mm::platform {

class Rigidbody;
// How the physics implementation reaches these components' records (defined in the engine).
struct PhysicsAccess;

// Every layer but "Ignore Raycast": what a ray cast tests when no mask is given.
inline constexpr unsigned DefaultRaycastLayers = Layers::All & ~Layers::Bit(Layers::IgnoreRaycast);

// Whether a query reports trigger colliders. UseGlobal follows Physics::queriesHitTriggers,
// which is on by default: triggers are found like any other collider unless asked otherwise.
enum class QueryTriggers { UseGlobal, Ignore, Collide };

// Base of the collider components. A collider belongs to its object: the name, tag and layer
// that a query reports are the carrying object's (`gameObject()`).
//
// A collider takes part in the world while it is enabled (Component::SetEnabled) and its
// object is active in the hierarchy; otherwise no query finds it and nothing collides with it.
//
// A non-trigger box, sphere or capsule under a rigid body (on the body's object or on a child
// without a body of its own) is part of that body. Triggers and mesh colliders always stand
// alone: they follow their object's transform but never push or get pushed.
//
// Shapes take the object's world scale (absolute values; a sphere takes the largest axis).
class Collider : public Component {
 public:
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  // Triggers are reported by queries (see QueryTriggers) but have no collision response.
  void SetTrigger(bool t);

  // World axis-aligned bounds of the shape from the current transform and settings,
  // whether or not the collider is enabled.
  virtual Bounds bounds() const = 0;

  // The body this collider is part of (nearest body on its object or its parents), or null.
  Rigidbody* attachedRigidbody() const;

  // Friction and bounciness of the surface (0..1 each; the engine mixes two surfaces by
  // multiplying frictions and taking the larger bounciness).
  float friction() const { return friction_; }
  float bounciness() const { return bounciness_; }
  void SetFriction(float f);
  void SetBounciness(float b);

  struct Impl;  // the physics implementation's record of this collider

 protected:
  // Called by the engine when the collider becomes live (enabled and active): joins the world.
  void OnEnable() override;
  // Called by the engine when the collider stops being live (disabled, deactivated or
  // destroyed): leaves the world at once.
  void OnDisable() override;
  // Shape settings changed: the world rebuilds the shape before its next query or step.
  void MarkShapeChanged();

 private:
  friend struct PhysicsAccess;
  bool isTrigger_ = false;
  float friction_ = 0.6f;
  float bounciness_ = 0.0f;
  Impl* impl_ = nullptr;  // owned by the physics world while the collider is live
};

// Box of `size` centred at `center`, both in the object's local space.
class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  BoxCollider(Vector3 center, Vector3 size) : center_(center), size_(size) {}
  Vector3 center() const { return center_; }
  Vector3 size() const { return size_; }
  void SetCenter(Vector3 c);
  void SetSize(Vector3 s);
  Bounds bounds() const override;

 private:
  Vector3 center_ = Vector3::zero();
  Vector3 size_ = Vector3::one();
};

class SphereCollider : public Collider {
 public:
  SphereCollider() = default;
  SphereCollider(Vector3 center, float radius) : center_(center), radius_(radius) {}
  Vector3 center() const { return center_; }
  float radius() const { return radius_; }
  void SetCenter(Vector3 c);
  void SetRadius(float r);
  Bounds bounds() const override;

 private:
  Vector3 center_ = Vector3::zero();
  float radius_ = 0.5f;
};

// Capsule along a local axis; `height` is the whole length, both caps included (a height
// below twice the radius gives a sphere).
class CapsuleCollider : public Collider {
 public:
  enum Axis { X = 0, Y = 1, Z = 2 };
  CapsuleCollider() = default;
  CapsuleCollider(Vector3 center, float radius, float height, Axis axis = Y)
      : center_(center), radius_(radius), height_(height), axis_(axis) {}
  Vector3 center() const { return center_; }
  float radius() const { return radius_; }
  float height() const { return height_; }
  Axis axis() const { return axis_; }
  void SetCenter(Vector3 c);
  void SetRadius(float r);
  void SetHeight(float h);
  void SetAxis(Axis a);
  Bounds bounds() const override;

 private:
  Vector3 center_ = Vector3::zero();
  float radius_ = 0.5f;
  float height_ = 2.0f;
  Axis axis_ = Y;
};

// Triangle mesh in the object's local space, for ground, road and buildings. Always static
// (a body above it does not carry it). Both faces of a triangle are solid. A change of the
// mesh announced through Mesh::MarkChanged is picked up before the next query or step.
class MeshCollider : public Collider {
 public:
  MeshCollider() = default;
  explicit MeshCollider(MeshRef mesh) : mesh_(std::move(mesh)) {}
  const MeshRef& mesh() const { return mesh_; }
  void SetMesh(MeshRef m);
  // World box of the mesh's local bounds; an empty box at the object's position without a mesh.
  Bounds bounds() const override;

 private:
  MeshRef mesh_;
};

// How AddForce applies a vector.
enum class ForceMode {
  Force,           // newtons, over the next step
  Acceleration,    // m/s², over the next step, whatever the mass
  Impulse,         // newton-seconds: an instant change of momentum
  VelocityChange,  // m/s: an instant change of velocity, whatever the mass
};

// A simulated body made of the colliders on its object and on its children that have no body
// of their own. While it is live (enabled, object active) the physics world moves it and
// writes its pose to the object's transform after each step; a move of the transform by game
// code teleports it (velocity kept).
//
// A kinematic body is moved only by game code (transform or MovePosition/MoveRotation); it
// pushes dynamic bodies and is not pushed. A body without colliders still falls.
class Rigidbody : public Component {
 public:
  Rigidbody() = default;
  explicit Rigidbody(float mass) : mass_(mass) {}
  ~Rigidbody() override;

  float mass() const { return mass_; }
  void SetMass(float kg);  // values below 0.0001 kg are raised to it
  bool isKinematic() const { return isKinematic_; }
  void SetKinematic(bool k);
  bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool g);
  // Damping: speeds decay as exp(-drag × seconds), 0 for none.
  float drag() const { return drag_; }
  float angularDrag() const { return angularDrag_; }
  void SetDrag(float d);
  void SetAngularDrag(float d);
  // Keeps the body upright: rotation is driven only by game code (characters, creatures).
  bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool f);
  // Centre of mass in the object's local space. Automatic (the volume-weighted centre of the
  // body's colliders) until set.
  Vector3 centerOfMass() const;
  void SetCenterOfMass(Vector3 local);
  void ResetCenterOfMass();

  // World velocity (m/s) and angular velocity (radians/s). Setting them on a kinematic body
  // does nothing.
  Vector3 velocity() const;
  void SetVelocity(Vector3 v);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 w);
  // At the centre of mass. Impulses and velocity changes act at once (velocity() shows them);
  // forces and accelerations act over the next step. Nothing happens on a kinematic body.
  void AddForce(Vector3 f, ForceMode mode = ForceMode::Force);
  void AddImpulse(Vector3 impulse) { AddForce(impulse, ForceMode::Impulse); }
  void AddTorque(Vector3 t, ForceMode mode = ForceMode::Force);

  // The body's pose: its object's world pose.
  Vector3 position() const;
  Quaternion rotation() const;
  // Moves the body to a world pose at the next physics step. A kinematic body sweeps there
  // (pushing what is in the way); a dynamic body is placed there with its velocity kept.
  // The object's transform follows after that step. Without a physics world (or while the
  // body is not live) the transform is set at once.
  void MovePosition(Vector3 p);
  void MoveRotation(Quaternion q);

  bool IsSleeping() const;
  void WakeUp();
  // Puts a dynamic body to rest at once, without waiting for the world's own sleep clock:
  // it stops and the step leaves it alone until a move, force, velocity, teleport, settings
  // change or a moving body touching it wakes it. Nothing happens to a kinematic body.
  void Sleep();

  struct Impl;

 protected:
  // Called by the engine when the body becomes live: joins the world and gathers its colliders.
  void OnEnable() override;
  // Called by the engine when the body stops being live: leaves the world; its colliders
  // stand alone (or join a body above) from the next query on.
  void OnDisable() override;

 private:
  friend struct PhysicsAccess;
  float mass_ = 1.0f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool freezeRotation_ = false;
  bool autoCenterOfMass_ = true;
  Vector3 centerOfMass_ = Vector3::zero();
  // Kept while the body is not in a world; handed over when it joins.
  Vector3 pendingVelocity_ = Vector3::zero();
  Vector3 pendingAngularVelocity_ = Vector3::zero();
  Impl* impl_ = nullptr;
};

// Ties the rigid body on this object to `connectedBody`, at a pivot, as ragdoll limbs hang
// together. The rest pose is the bodies' relative pose at the moment the joint first holds
// (both bodies live); limits are measured from it.
//  - Ball: the pivot is shared; with limits, `axis` may tilt at most `swingLimit` degrees
//    from its rest direction and turn at most `twistLimit` degrees either way about itself.
//  - Hinge: the bodies turn about `axis` through the pivot only; with limits, between
//    `minAngle` and `maxAngle` degrees from the rest pose.
// The joint acts while it is enabled, its object active and both bodies live. A body that is
// disabled or deactivated lets go until it is live again; a body that is destroyed breaks the
// joint for good (nothing dangles: the link goes with the body). Settings are read when the
// joint takes hold; change them on a disabled joint.
class Joint : public Component {
 public:
  enum class Type { Ball, Hinge };

  Type type = Type::Ball;
  Ref<Rigidbody> connectedBody;
  Vector3 anchor = Vector3::zero();  // pivot in this object's local space
  Vector3 axis = Vector3::right();   // hinge axis, or the ball's twist axis, in local space
  bool useLimits = true;
  float swingLimit = 45;  // degrees; ball
  float twistLimit = 30;  // degrees either way; ball
  float minAngle = -45;   // degrees; hinge
  float maxAngle = 45;
  bool enableCollision = false;  // whether the two bodies collide with each other

  ~Joint() override;

  // The rigid body on this object, or null.
  Rigidbody* body() const;
  // True while the link acts in the world.
  bool isHolding() const;
  // True once a body it held has been destroyed.
  bool broken() const;
  // The pivot in world space as this body and the connected body carry it; the two agree
  // while the joint holds (up to the solver's slack).
  Vector3 worldAnchor() const;
  Vector3 connectedWorldAnchor() const;

  struct Impl;

 protected:
  // Called by the engine when the joint becomes live: it takes hold at the next query or step.
  void OnEnable() override;
  // Called by the engine when the joint stops being live: the link leaves the world at once.
  void OnDisable() override;

 private:
  friend struct PhysicsAccess;
  Impl* impl_ = nullptr;
};

// A collider kept from a query, safe to hold across frames: it reads as null once the
// collider or its object is destroyed, or marked for destruction (the collider itself, its
// object or a parent of it), so a hit kept from an earlier frame never names a dying object.
class ColliderRef {
 public:
  ColliderRef() = default;
  ColliderRef(std::nullptr_t) {}
  ColliderRef(Collider* c) : ref_(c) {}
  Collider* get() const {
    Collider* c = ref_.get();
    if (!c || c->pendingDestroy() || c->gameObject().pendingDestroyInHierarchy()) return nullptr;
    return c;
  }
  operator Collider*() const { return get(); }
  // Dereferencing an empty one is a program error: stop loudly rather than read freed memory.
  Collider* operator->() const {
    Collider* c = get();
    if (!c) MissingReference();
    return c;
  }
  Collider& operator*() const { return *operator->(); }
  void reset() { ref_.reset(); }

 private:
  Ref<Collider> ref_;
};

// The result of a ray cast. A kept hit reads as empty (null `collider`) once what it hit is
// gone or going; point, normal and distance keep the values of the cast.
struct RaycastHit {
  ColliderRef collider;
  Vector3 point;
  Vector3 normal;  // surface normal at the hit, facing the ray
  float distance = 0;
  bool hasCollider() const { return collider.get() != nullptr; }
  Rigidbody* rigidbody() const {
    Collider* c = collider;
    return c ? c->attachedRigidbody() : nullptr;
  }
  GameObject& gameObject() const { return collider->gameObject(); }
  Transform& transform() const { return collider->transform(); }
};

// The physics service.
class Physics {
 public:
  virtual ~Physics() = default;

  // Nearest collider hit by the ray from `origin` along `direction` (normalised here; a zero
  // direction hits nothing) within `maxDistance` metres, among colliders whose object's layer
  // is in `layerMask`. An empty mask hits nothing. A collider that contains the ray's start is
  // not reported; the ray goes on to what lies beyond it. Distances are exact. Colliders of
  // objects marked for destruction are not reported (nor by OverlapSphere).
  virtual std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction,
                                            float maxDistance = 1e6f,
                                            unsigned layerMask = DefaultRaycastLayers,
                                            QueryTriggers triggers = QueryTriggers::UseGlobal) = 0;

  // Every collider that really overlaps the sphere (touching counts, a gap of any size does
  // not), among colliders whose object's layer is in `layerMask`. Each collider once, in the
  // order the colliders joined the world (stable from query to query).
  virtual std::vector<Collider*> OverlapSphere(
      Vector3 center, float radius, unsigned layerMask = Layers::All,
      QueryTriggers triggers = QueryTriggers::UseGlobal) = 0;

  // Whether queries report triggers when they ask for UseGlobal (default true).
  virtual bool queriesHitTriggers() const = 0;
  virtual void SetQueriesHitTriggers(bool hit) = 0;

  virtual Vector3 gravity() const = 0;  // (0, -9.81, 0) by default
  virtual void SetGravity(Vector3 g) = 0;

  // Collision matrix: whether bodies on layers a and b collide (all pairs do by default).
  // Queries do not look at it; they take a layer mask.
  virtual void SetLayerCollision(int a, int b, bool collide) = 0;
  virtual bool LayersCollide(int a, int b) const = 0;
  // The layers that collide with `layer`, as a mask.
  virtual unsigned CollisionMask(int layer) const = 0;

  // Joints whose link acts in the world now (for tools and tests: a destroyed body must leave
  // none behind).
  virtual int holdingJointCount() const = 0;

  // Brings the world in step with every transform change so far. Queries and steps do this
  // themselves; it is here for tools and tests.
  virtual void SyncTransforms() = 0;
};

// Adds the physics service to an engine (reached as platform::Physics).
Physics& InstallPhysics(Engine& engine);

}  // namespace mm::platform
