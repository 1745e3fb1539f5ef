#pragma once
// The Bullet-backed physics service. Internal to src/engine/physics: the only place that
// includes Bullet headers.
//
// Bullet simulates; queries use its broad phase only and test the candidates with exact
// geometry of our own (Geometry.cpp): Bullet's ray test hits boxes early by its margins and its
// contact test reports shapes a little outside a sphere.
//
// Every live collider and body is watched through the engine's transform observers; a change
// queues it, and Sync() brings the queued ones into the world before any query or step.
//
// The world's sources by job: PhysicsWorld.cpp (registration, sync, stepping, write-back),
// Shapes.cpp (collider shapes), Queries.cpp (ray casts and overlaps) with Geometry.cpp (their
// exact tests), Joints.cpp, MeshTrees.cpp and CapsuleContacts.cpp (capsules on mesh triangles).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/Engine.h"
#include "engine/physics/BodyInterpolation.h"
#include "engine/physics/MeshTrees.h"
#include "platform/Physics.h"

namespace mm::platform {

class VehicleController;
class FirstPersonWalker;
class PhysicsWorld;

inline btVector3 ToBt(Vector3 v) {
  return {v.x, v.y, v.z};
}
inline Vector3 ToMm(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quaternion q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quaternion ToMm(const btQuaternion& q) {
  return {q.x(), q.y(), q.z(), q.w()};
}
inline btTransform ToBt(Vector3 p, Quaternion q) {
  return btTransform(ToBt(q), ToBt(p));
}

// What a Bullet collision object stands for (its user index; the user pointer is the record).
enum ObjectKind : int { kStandaloneCollider = 1, kBody = 2 };

struct Collider::Impl {
  enum Kind { Box, Sphere, Capsule, Mesh };
  PhysicsWorld* world = nullptr;
  Collider* collider = nullptr;
  std::uint64_t seq = 0;  // join order, for stable query results
  size_t slot = 0;        // index in the world's list
  Kind kind = Box;
  bool dead = false;
  bool queued = false;              // in the world's dirty list
  bool shapeDirty = true;           // shape must be (re)built from the settings and scale
  Rigidbody::Impl* body = nullptr;  // the body this collider is part of; null: stands alone
  std::unique_ptr<btCollisionObject> object;  // when standing alone
  std::unique_ptr<btCollisionShape> shape;
  // Exact geometry in the shape frame (scale baked in).
  btVector3 halfExtents{0, 0, 0};
  float radius = 0;
  float halfSegment = 0;  // capsule: half the distance between the cap centres
  int axis = 1;
  // Mesh data kept for Bullet (scaled vertices, indices).
  std::vector<btScalar> vertices;
  std::vector<int> indices;
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  // Or, when set, the mesh's shared tree, which the shape wraps in `meshScale`.
  std::shared_ptr<SharedMeshTree> meshTree;
  btVector3 meshScale{1, 1, 1};
  unsigned long long meshVersion = 0;
  const mm::Mesh* meshPtr = nullptr;
  Vector3 bakedScale{1, 1, 1};
  // Shape frame relative to the collision object that carries it (identity when alone).
  btTransform local = btTransform::getIdentity();
  int cachedLayer = 0;
  // Where the world's per-layer list for queries holds it (listedLayer -1: in none).
  int listedLayer = -1;
  size_t listedSlot = 0;

  // World frame of the shape, from Bullet's current state.
  btTransform WorldFrame() const;
  bool standsAlone() const { return body == nullptr; }
};

struct Rigidbody::Impl {
  PhysicsWorld* world = nullptr;
  Rigidbody* rb = nullptr;
  std::uint64_t seq = 0;
  size_t slot = 0;
  bool dead = false;
  bool queued = false;
  bool compoundDirty = true;   // members or their shapes changed
  bool childPoseDirty = true;  // members moved relative to the body
  bool poseDirty = true;       // the object's transform moved: teleport
  bool settingsDirty = true;   // mass, kinematic flag, gravity, damping
  bool inWorld = false;
  bool writingBack = false;
  bool neverSleep = false;  // vehicles: Bullet's raycast vehicle needs an always-active chassis
  bool poseWaited = false;  // its pose was left behind while nothing could feel it
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<Collider::Impl*> members;
  btVector3 comLocal{0, 0, 0};  // centre of mass in the object's frame (rotation only, metres)
  bool hasMovePosition = false, hasMoveRotation = false;
  Vector3 movePosition;
  Quaternion moveRotation;
  int cachedLayer = 0;
  std::vector<Joint::Impl*> joints;  // joints whose Bullet constraint holds this body
  float sweepRadius = 0;             // > 0: a small dynamic body, swept along each step's motion
  btVector3 sweepFrom{0, 0, 0};
  bool kinematic() const { return rb->isKinematic(); }
};

struct Joint::Impl {
  PhysicsWorld* world = nullptr;
  Joint* joint = nullptr;
  size_t slot = 0;
  // Set when the joint first takes hold: the two bodies, and the joint's frame in each
  // object's unscaled frame (position and rotation only).
  bool captured = false;
  Ref<Rigidbody> bodyA, bodyB;
  btTransform frameA = btTransform::getIdentity();
  btTransform frameB = btTransform::getIdentity();
  // The Bullet constraint while it holds, and the bodies it was built on.
  std::unique_ptr<btTypedConstraint> constraint;
  Rigidbody::Impl* a = nullptr;
  Rigidbody::Impl* b = nullptr;
};

// The physics world's way into the private state of the components in platform/Physics.h,
// which befriend this struct and nothing else of the engine.
struct PhysicsAccess {
  // The world's record of a live component (null while it is not live); set by the world.
  static Collider::Impl*& impl(Collider& c) { return c.impl_; }
  static Collider::Impl* impl(const Collider& c) { return c.impl_; }
  static Rigidbody::Impl*& impl(Rigidbody& rb) { return rb.impl_; }
  static Rigidbody::Impl* impl(const Rigidbody& rb) { return rb.impl_; }
  static Joint::Impl*& impl(Joint& j) { return j.impl_; }
  // Velocities a body keeps while it is out of the world, handed over when it joins.
  static Vector3& pendingVelocity(Rigidbody& rb) { return rb.pendingVelocity_; }
  static Vector3& pendingAngularVelocity(Rigidbody& rb) { return rb.pendingAngularVelocity_; }
  // False once game code has set the centre of mass (Rigidbody::centerOfMass() then gives it).
  static bool autoCenterOfMass(const Rigidbody& rb) { return rb.autoCenterOfMass_; }
};

// Contacts of a capsule and a mesh triangle from their exact closest points (CapsuleContacts.cpp);
// `fallback` is Bullet's own algorithm for the pair, for a capsule sunk to its core.
std::unique_ptr<btCollisionAlgorithmCreateFunc> MakeCapsuleTriangleFunc(
    btCollisionAlgorithmCreateFunc* fallback, bool swapped);

// Exact narrow-phase tests, in the shape's own frame.
namespace geometry {
// Ray from `o` along unit `d` up to `maxT`. False when missed or when the shape contains `o`.
bool RayShape(const Collider::Impl& c, const btVector3& o, const btVector3& d, float maxT, float& t,
              btVector3& normal);
bool SphereShape(const Collider::Impl& c, const btVector3& center, float r);
// Closest point on triangle abc to p; a degenerate triangle gives a.
btVector3 ClosestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b,
                            const btVector3& c);
}  // namespace geometry

class PhysicsWorld final : public Physics, public Service, public TransformObserver {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  // --- Physics ---
  std::optional<RaycastHit> Raycast(Vector3 origin, Vector3 direction, float maxDistance,
                                    unsigned layerMask, QueryTriggers triggers) override;
  std::vector<Collider*> OverlapSphere(Vector3 center, float radius, unsigned layerMask,
                                       QueryTriggers triggers) override;
  bool queriesHitTriggers() const override { return queriesHitTriggers_; }
  void SetQueriesHitTriggers(bool hit) override { queriesHitTriggers_ = hit; }
  Vector3 gravity() const override { return gravity_; }
  void SetGravity(Vector3 g) override;
  void SetLayerCollision(int a, int b, bool collide) override;
  bool LayersCollide(int a, int b) const override;
  unsigned CollisionMask(int layer) const override;
  void SyncTransforms() override { Sync(); }
  int holdingJointCount() const override { return world_->getNumConstraints(); }

  // --- Service ---
  // Called by the engine in each fixed step, after the components' FixedUpdate: brings the
  // world in step with the transforms, steps it and writes moving bodies back.
  void FixedStep(float h) override;

  // --- TransformObserver ---
  // Called by the engine whenever an observed transform (or one of its parents) changes.
  void OnTransformChanged(Transform& t) override;

  // --- for the components of this module ---
  void Register(Collider& c);
  void Unregister(Collider& c);
  void ShapeChanged(Collider& c);
  void SurfaceChanged(Collider& c);
  void Register(Rigidbody& rb);
  void Unregister(Rigidbody& rb);
  void BodySettingsChanged(Rigidbody& rb);
  void BodyMoveRequested(Rigidbody& rb);
  void Register(Joint& j);
  void Unregister(Joint& j);
  void Register(VehicleController& v);
  void Unregister(VehicleController& v);
  // The Bullet body of a live Rigidbody, brought in step first; null when it is not in the world.
  btRigidBody* BulletBody(Rigidbody& rb);
  void Sync();

  // Nearest hit with an extra filter (no sync: for use within a step and after Sync).
  struct RayFilter {
    unsigned layerMask = Layers::All;
    bool hitTriggers = true;
    std::function<bool(const Collider&)> accept;  // null: all
  };
  std::optional<RaycastHit> RaycastInternal(const btVector3& from, const btVector3& dir,
                                            float maxDistance, const RayFilter& filter);
  btDiscreteDynamicsWorld& dynamicsWorld() { return *world_; }
  Engine& engine() { return engine_; }
  // The collider a Bullet collision object stands for when it stands alone, or the body.
  static Collider::Impl* AsCollider(const btCollisionObject* o);
  static Collider::Impl* ImplOf(const Collider& c) { return PhysicsAccess::impl(c); }
  static Rigidbody::Impl* ImplOf(const Rigidbody& rb) { return PhysicsAccess::impl(rb); }
  static Rigidbody::Impl* AsBody(const btCollisionObject* o);

 private:
  struct Watch {
    std::vector<Collider::Impl*> colliders;
    Rigidbody::Impl* body = nullptr;
  };
  void WatchTransform(Transform& t, Collider::Impl* c, Rigidbody::Impl* b);
  void UnwatchTransform(Transform& t, Collider::Impl* c, Rigidbody::Impl* b);
  void Queue(Collider::Impl* c);
  void Queue(Rigidbody::Impl* b);
  Rigidbody::Impl* FindOwner(const Collider::Impl& c) const;
  void BuildShape(Collider::Impl& c);
  void Detach(Collider::Impl& c);
  void AttachStandalone(Collider::Impl& c);
  void PlaceStandalone(Collider::Impl& c);
  void RebuildCompound(Rigidbody::Impl& b);
  void UpdateChildPoses(Rigidbody::Impl& b);
  void ApplyBodySettings(Rigidbody::Impl& b);
  // Small dynamic bodies are swept along each step's motion (see SweepAfterStep).
  void SetSweep(Rigidbody::Impl& b);
  void SweepBeforeStep();
  void SweepAfterStep();
  static constexpr float kSweptBodyThickness = 0.5f;
  void TeleportBody(Rigidbody::Impl& b);
  btTransform BodyFrameFromTransform(const Rigidbody::Impl& b) const;
  btTransform ShapeFrameFromTransform(const Collider::Impl& c) const;
  void AddBodyToWorld(Rigidbody::Impl& b);
  void RemoveBodyFromWorld(Rigidbody::Impl& b);
  // Brings colliders and bodies, and the per-layer lists below, in step with their objects'
  // layers, after any layer changed.
  void RefreshLayers();
  // Per-layer lists of live colliders, so a query on a layer or two with few colliders (a
  // creature looking for the player) tests those alone instead of walking the broad phase.
  void List(Collider::Impl& c, int layer);
  void Unlist(Collider::Impl& c);
  // Whether the broad phase holds the collider (alone, or in a body that is in the world).
  static bool InBroadphase(const Collider::Impl& c);
  static constexpr size_t kFewColliders = 32;
  void WakeNear(const btVector3& mn, const btVector3& mx);
  void WriteBack();
  // Joints: take hold where both bodies are live, and let go of a body that leaves.
  void BindJoints();
  void BindJoint(Joint::Impl& j);
  void ReleaseConstraint(Joint::Impl& j);
  void ReleaseJointsOf(Rigidbody::Impl& b);
  int GroupOf(int layer) const { return static_cast<int>(Layers::Bit(layer)); }
  int MaskOf(int layer) const { return static_cast<int>(CollisionMask(layer)); }
  bool TriggerWanted(QueryTriggers q) const {
    return q == QueryTriggers::Collide || (q == QueryTriggers::UseGlobal && queriesHitTriggers_);
  }

  Engine& engine_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btOverlapFilterCallback> pairFilter_;
  std::unique_ptr<btCollisionAlgorithmCreateFunc> capsuleTriangle_, triangleCapsule_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  Vector3 gravity_{0, -9.81f, 0};
  bool queriesHitTriggers_ = true;
  unsigned matrix_[Layers::Count];
  std::uint64_t nextSeq_ = 1;

  std::vector<std::unique_ptr<Collider::Impl>> colliders_;
  std::vector<Collider::Impl*> meshColliders_;
  std::vector<Collider::Impl*> layerLists_[Layers::Count];
  std::vector<std::unique_ptr<Rigidbody::Impl>> bodies_;
  std::vector<std::unique_ptr<Collider::Impl>> deadColliders_;
  std::vector<std::unique_ptr<Rigidbody::Impl>> deadBodies_;
  std::vector<Collider::Impl*> dirtyColliders_;
  std::vector<Rigidbody::Impl*> dirtyBodies_;
  std::unordered_map<const Transform*, Watch> watches_;
  std::vector<VehicleController*> vehicles_;
  std::vector<std::unique_ptr<Joint::Impl>> joints_;
  bool jointsDirty_ = false;  // some joint may take hold at the next sync
  bool inWriteBack_ = false;
  bool syncing_ = false;
  unsigned long long meshEpoch_ = ~0ull;
  unsigned long long layersSeen_ = ~0ull;  // LayerValue::changes() at the last layer walk
  MeshTreeCache meshTrees_;

 public:
  // Shared mesh trees (tests and benchmarks count the builds); off: every mesh collider
  // builds a tree of its own from a scaled copy of its mesh.
  MeshTreeCache& meshTrees() { return meshTrees_; }
  void SetShareMeshTrees(bool share) { shareMeshTrees_ = share; }
  // Capsules against mesh triangles by their exact closest points (on by default); off:
  // Bullet's general search, as for every other convex shape (tests compare the two).
  void SetExactCapsuleContacts(bool exact);
  // Where bodies are drawn between their last two steps (reached as platform::DrawnPoses).
  BodyInterpolation& drawnPoses() { return drawn_; }

 private:
  bool shareMeshTrees_ = true;
  BodyInterpolation drawn_{engine_};  // Mesh::changesEverywhere() at the last mesh scan
};

}  // namespace mm::platform
