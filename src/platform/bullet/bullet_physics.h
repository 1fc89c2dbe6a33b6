// The physics world over Bullet (float build): the backend's own types. Only
// the bullet/ sources include this header; everyone else sees physics.h.
//
// How the scene maps onto Bullet:
// - A RigidBody becomes one btRigidBody. Its frame sits at the body's centre
//   of mass, turned to the principal axes of inertia (`principal`, in the
//   object's frame). The non-trigger colliders attached to it form its shape:
//   the one collider's own shape when it sits exactly on that frame, else a
//   btCompoundShape whose child i is collider `children[i]`.
// - A static collider (no body above it) is a btCollisionObject of its own,
//   and so is every trigger; triggers follow their object's pose each step.
// - Joints are btGeneric6DofSpring2 constraints (hinge, wheel), fixed
//   constraints and cone-twist constraints (ragdoll).
// Every btCollisionObject points back (user pointer and index) at the body
// or collider it stands for; every shape points at its collider, so the
// filters and the contact reader can tell which collider of a compound
// touched what.
#pragma once

#include "platform/physics.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace engine::bullet {

struct BodyData;
class BulletPhysics;

enum class OwnerKind : int { body = 1, collider = 2 };

/// Where `o` sits in the frame of `body` (one of its ancestors, or itself),
/// from the local poses between them: position in metres of the body's
/// world scale, rotation. Exactly the same while those local poses are,
/// however the body moves.
std::pair<Vec3, Quat> pose_in_body(const Object& o, const Object& body);

struct ColliderData {
  Collider* collider = nullptr;
  BulletPhysics* world = nullptr;
  std::uint64_t seq = 0;                    // registration order: every stable order uses it
  std::unique_ptr<btCollisionShape> shape;  // null: nothing to simulate (bad settings)
  std::unique_ptr<btTriangleIndexVertexArray> mesh_arrays;
  std::vector<btScalar> mesh_vertices;
  std::vector<int> mesh_indices;
  std::unique_ptr<btTriangleInfoMap> edge_info;
  Vec3 built_scale{1.0f};
  float volume = 0.0f;                                    // cubic metres, shares out the body's mass
  btTransform shape_offset = btTransform::getIdentity();  // shape frame in the collider's object frame
  btTransform in_body = btTransform::getIdentity();       // shape frame in the body's object frame, as built
  // The collider's object in the body's object, from the local poses between
  // them, as built: see pose_in_body.
  Vec3 built_position_in_body{0.0f};
  Quat built_rotation_in_body{1.0f, 0.0f, 0.0f, 0.0f};
  BodyData* body = nullptr;                // the body whose shape holds it (non-triggers)
  BodyData* rides_on = nullptr;            // the body a trigger moves with
  int child_index = -1;                    // in the body's compound; -1: the body's only shape
  std::unique_ptr<btCollisionObject> own;  // static colliders and triggers
  std::uint64_t placed_at_step = 0;        // triggers: the step whose start last moved it
  bool dirty = true;
};

struct BodyData {
  RigidBody* body = nullptr;
  BulletPhysics* world = nullptr;
  std::uint64_t seq = 0;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> empty;             // a body without colliders
  std::vector<ColliderData*> children;                 // in child-index order
  btTransform principal = btTransform::getIdentity();  // body frame in the object's frame
  btTransform principal_inverse = btTransform::getIdentity();
  bool in_world = false;
  bool dirty = true;
  bool kinematic = false;  // as built
  // Read every step from the component; a change rebuilds the mass.
  float built_mass = -1.0f;
  std::optional<Vec3> built_center;
  int depth = 0;  // in the scene tree, for parent-first write-back
  // Interpolation between the last two steps.
  Vec3 previous_position{0.0f}, current_position{0.0f};
  Quat previous_rotation = identity_rotation(), current_rotation = identity_rotation();
  Vec3 physics_local_position{0.0f};
  Quat physics_local_rotation = identity_rotation();
  bool shows_interpolated = false;
  // Kinematic bodies: the poses code gave the body at this step and the one
  // before, and whether it is parked (far from every dynamic body it stays
  // where it was in the physics world while its object moves on).
  btTransform target = btTransform::getIdentity();
  btTransform previous_target = btTransform::getIdentity();
  bool parked = false;
  bool still = false;  // kinematic: in this step's pose at the step before too (the broadphase's bounds say)
  // Kinematic: the pose at Bullet's last save of its speed, and whether the
  // saved pose then was that pose already.
  btTransform saved = btTransform::getIdentity();
  bool saved_still = false;
};

struct JointData {
  Joint* joint = nullptr;
  std::uint64_t seq = 0;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyData* a = nullptr;  // the connected body (null: the world)
  BodyData* b = nullptr;  // this object's body
  bool have_frames = false;
  btTransform frame_in_this = btTransform::getIdentity();       // object frame of the joint's object
  btTransform frame_in_connected = btTransform::getIdentity();  // object frame of the connected one (or world)
  bool dirty = true;
};

/// Filters broadphase pairs: layers, ignored pairs, static pairs.
struct PairFilter final : btOverlapFilterCallback {
  BulletPhysics* world = nullptr;
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

class BulletPhysics final : public PhysicsWorld {
 public:
  explicit BulletPhysics(World& world);
  ~BulletPhysics() override;

  // PhysicsWorld
  Vec3 gravity() const override;
  void set_gravity(Vec3 g) override;
  void ignore_layer_collision(int a, int b, bool ignore) override;
  bool layer_collision_ignored(int a, int b) const override;
  void ignore_collision(Collider& a, Collider& b, bool ignore) override;
  bool collision_ignored(const Collider& a, const Collider& b) const override;
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float max_distance,
                                    std::uint32_t layer_mask) const override;
  std::uint64_t steps() const override { return steps_; }
  std::uint64_t body_builds() const override { return body_builds_; }
  std::size_t memory_bytes() const override;

  void body_enabled(RigidBody& body) override;
  void body_disabled(RigidBody& body) override;
  void body_settings_changed(RigidBody& body) override;
  void collider_enabled(Collider& collider) override;
  void collider_disabled(Collider& collider) override;
  void collider_destroyed(Collider& collider) override;
  void joint_enabled(Joint& joint) override;
  void joint_disabled(Joint& joint) override;
  std::optional<BodyState> body_state(RigidBody& body) override;
  void set_body_velocity(RigidBody& body, Vec3 velocity) override;
  void set_body_angular_velocity(RigidBody& body, Vec3 angular_velocity) override;
  void apply(RigidBody& body, Vec3 value, const Vec3* world_point, bool torque, ForceMode mode) override;
  void set_body_sleeping(RigidBody& body, bool asleep) override;

  // System
  void frame_begin() override;
  void physics_step(float dt) override;

  // For the filters and callbacks.
  bool colliders_may_touch(const ColliderData& a, const ColliderData& b) const;
  bool owners_may_touch(const btCollisionObject& a, const btCollisionObject& b) const;
  /// The collider behind part `index` of a collision object, or null.
  ColliderData* collider_at(const btCollisionObject& object, int index) const;

 private:
  struct PairKey {
    std::uint64_t a, b;  // collider seqs, a < b
    friend bool operator<(const PairKey& l, const PairKey& r) { return l.a != r.a ? l.a < r.a : l.b < r.b; }
  };
  struct Touch {
    Ref<Collider> a, b;  // a has the lower seq
    Vec3 point{0.0f};
    Vec3 normal{0.0f};    // from b towards a
    Vec3 relative{0.0f};  // a's velocity minus b's at the point
    float depth = 0.0f;
    bool trigger = false;
  };
  enum class EventKind { exit, enter, trigger };
  struct Event {
    EventKind kind;
    Touch touch;
  };

  // Building (bullet_physics.cpp, bullet_shapes.cpp, bullet_joints.cpp).
  void flush();
  void ensure_built() {
    if (dirty_) flush();
  }
  void attach_collider(ColliderData& c);
  void build_collider_shape(ColliderData& c);
  void build_own_object(ColliderData& c);
  void remove_own_object(ColliderData& c);
  void rebuild_body(BodyData& b);
  void remove_body_from_world(BodyData& b);
  void add_body_to_world(BodyData& b);
  void apply_body_settings(BodyData& b);
  void compute_mass(BodyData& b, btVector3& inertia);
  void build_joint(JointData& j);
  void drop_joint(JointData& j);
  void refilter(const btCollisionObject* only_a, const btCollisionObject* only_b);
  void detach_from_body(ColliderData& c);
  void mark_joints_of(const BodyData& b);
  void forget_touches_of(std::uint64_t collider_seq);

  // Stepping.
  void follow_moved_objects(const std::vector<ObjectRef>& moved);
  void follow_kinematic_and_triggers();
  void sync_body_fields();
  void clamp_velocities();
  void write_back();
  void show_interpolated(float alpha);
  float step_fraction() const;
  void restore_physics_poses(const std::vector<ObjectRef>& moved);
  void collect_touches();
  void deliver_events();
  void deliver(const Touch& touch, bool to_a, EventKind kind);

  btTransform object_transform(const Object& o) const;
  btTransform body_transform_from_object(const BodyData& b) const;
  BodyData* data(const RigidBody& body) const { return static_cast<BodyData*>(body.backend); }
  ColliderData* data(const Collider& c) const { return static_cast<ColliderData*>(c.backend); }
  JointData* data(const Joint& j) const { return static_cast<JointData*>(j.backend); }
  BodyData* built(RigidBody& body);
  void log_once(const std::string& text);

  World& world_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics_;
  PairFilter filter_;

  std::uint64_t next_seq_ = 1;
  // Owned here; each vector in registration order.
  std::vector<std::unique_ptr<BodyData>> bodies_;
  std::vector<std::unique_ptr<ColliderData>> colliders_;
  std::vector<std::unique_ptr<JointData>> joints_;
  std::vector<BodyData*> write_order_;                           // dynamic and kinematic bodies, parents first
  std::vector<std::pair<btVector3, btVector3>> dynamic_bounds_;  // scratch: where dynamic bodies are, this step
  std::vector<ColliderData*> riding_triggers_;                   // triggers moving with a body, by seq (made by flush)
  std::vector<ColliderData*> moved_triggers_;                    // static triggers whose objects code moved, this step
  bool write_order_dirty_ = true;
  bool dirty_ = false;
  bool stepping_ = false;

  std::array<std::uint32_t, Scene::kMaxLayers> layer_ignores_{};     // bit b of [a]: a and b ignore each other
  std::set<std::pair<std::uint64_t, std::uint64_t>> ignored_pairs_;  // component handles, lower first
  std::map<PairKey, Touch> touching_;
  std::vector<Event> events_;

  std::uint64_t steps_ = 0;
  std::uint64_t body_builds_ = 0;
  // Interpolation: the physics clock against the game clock.
  int steps_expected_ = 0;
  int steps_this_frame_ = 0;

  std::set<std::string> logged_;
};

btVector3 to_bt(Vec3 v);
btQuaternion to_bt(Quat q);
Vec3 to_vec(const btVector3& v);
Quat to_quat(const btQuaternion& q);

}  // namespace engine::bullet
