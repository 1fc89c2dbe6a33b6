#include "platform/bullet/bullet_physics.h"

#include "platform/log.h"
#include "platform/time.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <unordered_map>

namespace engine {

std::unique_ptr<PhysicsWorld> make_bullet_physics(World& world) {
  return std::make_unique<bullet::BulletPhysics>(world);
}

}  // namespace engine

namespace engine::bullet {

btVector3 to_bt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
btQuaternion to_bt(Quat q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Vec3 to_vec(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
Quat to_quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

namespace {

// Shapes closer than this count as touching: Bullet keeps contact points a
// little beyond the surface, and a wheel rolling over a seam should not
// report a new landing every step.
constexpr btScalar kTouchDistance = 0.01f;

// Collision groups, used only by Bullet's swept (continuous) tests; the pair
// filter decides everything else.
constexpr int kGroupDynamic = btBroadphaseProxy::DefaultFilter;
constexpr int kGroupStatic = btBroadphaseProxy::StaticFilter;
constexpr int kGroupKinematic = btBroadphaseProxy::KinematicFilter;
constexpr int kGroupTrigger = btBroadphaseProxy::SensorTrigger;

std::uint64_t handle_key(const Component& c) {
  const HandleId id = c.handle_id();
  return (static_cast<std::uint64_t>(id.index) << 32) | id.generation;
}

std::pair<std::uint64_t, std::uint64_t> pair_key(const Collider& a, const Collider& b) {
  const std::uint64_t ka = handle_key(a);
  const std::uint64_t kb = handle_key(b);
  return ka < kb ? std::pair{ka, kb} : std::pair{kb, ka};
}

ColliderData* collider_of_shape(const btCollisionShape* shape) {
  return shape ? static_cast<ColliderData*>(shape->getUserPointer()) : nullptr;
}

// Compound children are filtered one by one: a bike frame made of several
// colliders may touch a wall with one and ignore it with another.
bool child_pair_allowed(const btCollisionShape* a, const btCollisionShape* b) {
  ColliderData* ca = collider_of_shape(a);
  ColliderData* cb = collider_of_shape(b);
  if (!ca || !cb) return true;
  return ca->world->colliders_may_touch(*ca, *cb);
}

ColliderData* material_of(const btCollisionObjectWrapper* w) {
  if (ColliderData* c = collider_of_shape(w->getCollisionShape())) return c;
  return collider_of_shape(w->getCollisionObject()->getCollisionShape());
}

// Friction and bounciness per collider, averaged like most game engines do
// (Bullet multiplies, which makes two default surfaces far too slippery),
// and smoothing of the seams inside triangle meshes, where a rolling wheel
// would otherwise catch on the edge between two ground triangles.
bool contact_added(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int part0, int index0,
                   const btCollisionObjectWrapper* w1, int part1, int index1) {
  const ColliderData* c0 = material_of(w0);
  const ColliderData* c1 = material_of(w1);
  if (c0 && c1) {
    cp.m_combinedFriction = 0.5f * (c0->collider->friction + c1->collider->friction);
    cp.m_combinedRestitution = 0.5f * (c0->collider->bounciness + c1->collider->bounciness);
  }
  if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
    btAdjustInternalEdgeContacts(cp, w1, w0, part1, index1);
  } else if (w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE) {
    btAdjustInternalEdgeContacts(cp, w0, w1, part0, index0);
  }
  return true;
}

// Triangle `index` of a static triangle mesh, in world space, wound
// counter-clockwise seen from outside; false if there is none.
bool mesh_triangle(const btCollisionObject& mesh, int index, std::array<btVector3, 3>& corners) {
  const ColliderData* c = collider_of_shape(mesh.getCollisionShape());
  if (!c || index < 0 || 3 * (static_cast<std::size_t>(index) + 1) > c->mesh_indices.size()) return false;
  for (std::size_t k = 0; k < 3; ++k) {
    const auto v = 3 * static_cast<std::size_t>(c->mesh_indices[3 * static_cast<std::size_t>(index) + k]);
    corners[k] =
        mesh.getWorldTransform() * btVector3(c->mesh_vertices[v], c->mesh_vertices[v + 1], c->mesh_vertices[v + 2]);
  }
  return true;
}

// Bullet's triangles collide from both sides: a ball whose centre has come
// through a ground mesh's surface (a wheel landing at 16 m/s or more moves
// further than its radius in a step) would be pushed on into the ground by
// that very surface, and held there, under it, by whatever pulls it up: the
// bike would stand stuck. Ground meshes are closed and face outwards, so a
// ball whose centre lies right behind a triangle is inside the ground: that
// triangle pushes it back out through its face, as deep as it is in, and
// the ball's other points behind a triangle (on the triangle's edges, which
// would pull it further in) are dropped. A ball outside the ground keeps its
// points as they are, also those behind the plane of a triangle beside a
// lip, which it touches on the triangle's edge.
void push_out_of_ground(btPersistentManifold& m, bool ball0, btScalar radius, const btVector3& centre) {
  const btCollisionObject& mesh = ball0 ? *m.getBody1() : *m.getBody0();
  if (mesh.getCollisionShape()->getShapeType() != TRIANGLE_MESH_SHAPE_PROXYTYPE) return;
  constexpr btScalar kEdgeTolerance = 0.01f;  // metres: a centre under an edge lies behind both triangles
  enum class Side { front, behind_face, behind_edge };
  struct Point {
    Side side = Side::front;
    btVector3 face{0, 0, 0};
    btScalar height = 0;  // of the centre over the triangle's plane
  };
  std::array<Point, MANIFOLD_CACHE_SIZE> points;
  bool inside = false;
  for (int i = 0; i < m.getNumContacts(); ++i) {
    const btManifoldPoint& p = m.getContactPoint(i);
    std::array<btVector3, 3> v;
    if (!mesh_triangle(mesh, ball0 ? p.m_index1 : p.m_index0, v)) continue;
    Point& point = points[static_cast<std::size_t>(i)];
    point.face = (v[1] - v[0]).cross(v[2] - v[0]);
    if (point.face.length2() < 1e-12f) continue;
    point.face.normalize();
    point.height = (centre - v[0]).dot(point.face);
    if (point.height >= 0.0f) continue;
    bool over_face = true;
    for (std::size_t k = 0; k < 3; ++k) {
      const btVector3 edge = v[(k + 1) % 3] - v[k];
      over_face = over_face && edge.cross(centre - v[k]).dot(point.face) >= -kEdgeTolerance * edge.length();
    }
    point.side = over_face ? Side::behind_face : Side::behind_edge;
    inside = inside || over_face;
  }
  if (!inside) return;
  for (int i = m.getNumContacts() - 1; i >= 0; --i) {
    const Point& point = points[static_cast<std::size_t>(i)];
    if (point.side == Side::behind_edge) {
      m.removeContactPoint(i);
    } else if (point.side == Side::behind_face) {
      btManifoldPoint& p = m.getContactPoint(i);
      // The normal points from body 1 towards body 0.
      p.m_normalWorldOnB = ball0 ? point.face : -point.face;
      p.m_distance1 = point.height - radius;
    }
  }
}

// A ball touches a surface at one point, straight along the contact normal
// from its centre. Bullet's points for a ball on a triangle mesh can sit on
// a triangle edge ahead of that point instead; on a wheel spinning fast the
// surface there moves downwards, and the solver kicks the wheel up for it.
// So after each pair's narrowphase, a ball's points are put where the ball
// really touches, and a second point along the same normal is dropped.
void settle_ball_contacts(btPersistentManifold& m) {
  const btCollisionObject* o0 = m.getBody0();
  const btCollisionObject* o1 = m.getBody1();
  const bool ball0 = o0->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
  const bool ball1 = o1->getCollisionShape()->getShapeType() == SPHERE_SHAPE_PROXYTYPE;
  if (ball0 == ball1 || m.getNumContacts() == 0) return;  // none, or two balls: already exact
  const btCollisionObject* ball = ball0 ? o0 : o1;
  const btScalar radius = static_cast<const btSphereShape*>(ball->getCollisionShape())->getRadius();
  const btVector3 centre = ball->getWorldTransform().getOrigin();
  push_out_of_ground(m, ball0, radius, centre);
  if (m.getNumContacts() == 0) return;
  int deepest = 0;
  for (int i = 0; i < m.getNumContacts(); ++i) {
    btManifoldPoint& p = m.getContactPoint(i);
    // The normal points from body 1 towards body 0.
    const btVector3 on_ball = ball0 ? centre - p.m_normalWorldOnB * radius : centre + p.m_normalWorldOnB * radius;
    if (ball0) {
      p.m_positionWorldOnA = on_ball;
      p.m_positionWorldOnB = on_ball - p.m_normalWorldOnB * p.getDistance();
    } else {
      p.m_positionWorldOnB = on_ball;
      p.m_positionWorldOnA = on_ball + p.m_normalWorldOnB * p.getDistance();
    }
    p.m_localPointA = o0->getWorldTransform().invXform(p.m_positionWorldOnA);
    p.m_localPointB = o1->getWorldTransform().invXform(p.m_positionWorldOnB);
    if (p.getDistance() < m.getContactPoint(deepest).getDistance()) deepest = i;
  }
  const btVector3 normal = m.getContactPoint(deepest).m_normalWorldOnB;
  for (int i = m.getNumContacts() - 1; i >= 0; --i) {
    if (i != deepest && m.getContactPoint(i).m_normalWorldOnB.dot(normal) > 0.985f) {
      m.removeContactPoint(i);
      if (deepest == m.getNumContacts()) deepest = i;  // the last point moved into the gap
    }
  }
}

// A zone and a kinematic piece that both stand where they stood at the
// last step touch as they did then, and a zone's contacts push nothing: the
// pair is not tested again. A level's waiting pieces sit in the zones that
// start them, all along the course.
bool unchanged_zone_pair(const btBroadphasePair& pair) {
  if (!pair.m_algorithm) return false;  // never tested yet
  auto zone_of = [](const btCollisionObject* o) -> const ColliderData* {
    if (o->getUserIndex() != static_cast<int>(OwnerKind::collider)) return nullptr;
    const auto* c = static_cast<const ColliderData*>(o->getUserPointer());
    return c->collider->is_trigger && !c->rides_on ? c : nullptr;
  };
  auto still_piece = [](const btCollisionObject* o) {
    return o->getUserIndex() == static_cast<int>(OwnerKind::body) && o->isKinematicObject() &&
           static_cast<const BodyData*>(o->getUserPointer())->still;
  };
  const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const ColliderData* zone = zone_of(a);
  const btCollisionObject* other = b;
  if (!zone) {
    zone = zone_of(b);
    other = a;
  }
  return zone && still_piece(other) && zone->placed_at_step != zone->world->steps() + 1;
}

void near_callback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
  if (unchanged_zone_pair(pair)) return;
  btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
  if (!pair.m_algorithm) return;
  btManifoldArray manifolds;
  pair.m_algorithm->getAllContactManifolds(manifolds);
  for (int i = 0; i < manifolds.size(); ++i) settle_ball_contacts(*manifolds[i]);
}

}  // namespace

std::pair<Vec3, Quat> pose_in_body(const Object& o, const Object& body) {
  Vec3 position(0.0f);
  Quat rotation = identity_rotation();
  for (const Object* at = &o; at && at != &body; at = at->parent()) {
    position = at->local_position() + at->local_rotation() * (at->local_scale() * position);
    rotation = at->local_rotation() * rotation;
  }
  return {body.lossy_scale() * position, rotation};
}

namespace {

bool same_transform(const btTransform& a, const btTransform& b) {
  return (a.getOrigin() - b.getOrigin()).length2() < 1e-12f &&
         std::abs(std::abs(a.getRotation().dot(b.getRotation())) - 1.0f) < 1e-7f;
}

// Whether a kinematic body's move by code is small enough to be motion (it
// then carries what rests on it) rather than a jump to a new place.
bool kinematic_step(const btTransform& from, const btTransform& to) {
  constexpr btScalar kMaxMove = 0.5f;  // metres in one step: 25 m/s
  constexpr btScalar kMaxTurn = 0.5f;  // radians in one step
  return (to.getOrigin() - from.getOrigin()).length() <= kMaxMove &&
         from.getRotation().angleShortestPath(to.getRotation()) <= kMaxTurn;
}

int depth_of(const Object& o) {
  int d = 0;
  for (const Object* p = o.parent(); p; p = p->parent()) ++d;
  return d;
}

}  // namespace

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  const auto* oa = static_cast<const btCollisionObject*>(a->m_clientObject);
  const auto* ob = static_cast<const btCollisionObject*>(b->m_clientObject);
  return world->owners_may_touch(*oa, *ob);
}

// Bullet gives every awake object new bounds each step. A kinematic body is
// awake all the time (it must wake what it touches), so each of a level's
// waiting pieces and parked animations would keep its place in the
// broadphase's set of moving proxies, which every step tests tree against
// tree: the cost would grow with the level instead of with what moves near
// the bike. Here a kinematic body whose pose did not change since its bounds
// were last made keeps them, and drops out of the moving set; everything
// else is as Bullet does it.
namespace {

class StepWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  void updateAabbs() override {
    for (btCollisionObject* o : may_move()) {
      if (!o->isActive()) continue;
      if (o->isKinematicObject()) {
        const btTransform& t = o->getWorldTransform();
        auto [it, added] = bounded_.try_emplace(o, t);
        const bool still = !added && std::memcmp(&it->second, &t, sizeof t) == 0;
        if (o->getUserIndex() == static_cast<int>(OwnerKind::body))
          static_cast<BodyData*>(o->getUserPointer())->still = still;
        if (still) continue;
        it->second = t;
      }
      updateSingleAabb(o);
    }
  }
  // Bullet derives a kinematic body's speed from its last saved pose and
  // its pose now. One whose saved pose and pose now are those of its last
  // save, which found the two equal, would get the very same speed again,
  // so it is left as it is.
  void saveKinematicState(btScalar dt) override {
    for (btCollisionObject* o : may_move()) {
      btRigidBody* body = btRigidBody::upcast(o);
      if (!body || !body->isKinematicObject() || body->getActivationState() == ISLAND_SLEEPING) continue;
      auto* b = static_cast<BodyData*>(body->getUserPointer());
      const btTransform& now = body->getWorldTransform();
      const btTransform& saved = body->getInterpolationWorldTransform();
      if (b->saved_still && std::memcmp(&now, &b->saved, sizeof now) == 0 &&
          std::memcmp(&saved, &b->saved, sizeof saved) == 0) {
        continue;
      }
      b->saved_still = std::memcmp(&now, &saved, sizeof now) == 0;
      b->saved = now;
      body->saveKinematicState(dt);
    }
  }
  // Bullet's islands pass visits every object twice a step to give it its
  // island; what is static or kinematic gets the same "none" each time. So
  // after objects came or went Bullet's own pass runs, and at other steps
  // the same pass over the objects that can move only.
  void calculateSimulationIslands() override {
    if (!islands_listed_) {
      islands_listed_ = true;
      btDiscreteDynamicsWorld::calculateSimulationIslands();
      return;
    }
    btSimulationIslandManager& islands = *getSimulationIslandManager();
    int index = 0;
    for (btCollisionObject* o : may_move()) {
      if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
      o->setCompanionId(-1);
      o->setHitFraction(1.0f);
    }
    islands.initUnionFind(index);
    islands.findUnions(getDispatcher(), this);
    auto moving = [](const btCollisionObject* o) { return o && !o->isStaticOrKinematicObject(); };
    for (int i = 0; i < m_predictiveManifolds.size(); ++i) {
      const btPersistentManifold* m = m_predictiveManifolds[i];
      if (moving(m->getBody0()) && moving(m->getBody1())) {
        islands.getUnionFind().unite(m->getBody0()->getIslandTag(), m->getBody1()->getIslandTag());
      }
    }
    for (int i = 0; i < m_constraints.size(); ++i) {
      const btTypedConstraint* c = m_constraints[i];
      if (c->isEnabled() && moving(&c->getRigidBodyA()) && moving(&c->getRigidBodyB())) {
        islands.getUnionFind().unite(c->getRigidBodyA().getIslandTag(), c->getRigidBodyB().getIslandTag());
      }
    }
    index = 0;
    for (btCollisionObject* o : may_move()) {
      if (!o->isStaticOrKinematicObject()) {
        o->setIslandTag(islands.getUnionFind().find(index));
        islands.getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
        o->setCompanionId(-1);
        ++index;
      } else {
        o->setIslandTag(-1);
        o->setCompanionId(-2);
      }
    }
  }
  void addCollisionObject(btCollisionObject* o, int group, int mask) override {
    listed_ = false;
    btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
  }
  void addRigidBody(btRigidBody* body) override {
    forget_save(body);
    btDiscreteDynamicsWorld::addRigidBody(body);
  }
  void addRigidBody(btRigidBody* body, int group, int mask) override {
    forget_save(body);
    btDiscreteDynamicsWorld::addRigidBody(body, group, mask);
  }
  void removeCollisionObject(btCollisionObject* o) override {
    listed_ = false;
    bounded_.erase(o);
    btDiscreteDynamicsWorld::removeCollisionObject(o);
  }
  void removeRigidBody(btRigidBody* body) override {
    listed_ = false;
    bounded_.erase(body);
    btDiscreteDynamicsWorld::removeRigidBody(body);
  }

 private:
  // What can be awake, in the world's order (the order Bullet visits them
  // in, which the broadphase's trees depend on): every body that is not
  // static, and what never sleeps (a trigger riding on a body). A course's
  // static pieces rest for good and are not visited each step. Listed
  // again when objects come or go.
  const std::vector<btCollisionObject*>& may_move() {
    if (!listed_) {
      listed_ = true;
      islands_listed_ = false;
      may_move_.clear();
      for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        if (!o->isStaticObject() || o->isActive()) may_move_.push_back(o);
      }
    }
    return may_move_;
  }
  void forget_save(btRigidBody* body) {
    listed_ = false;
    if (body->getUserIndex() == static_cast<int>(OwnerKind::body))
      static_cast<BodyData*>(body->getUserPointer())->saved_still = false;
  }

  // The pose each kinematic object's bounds were made at.
  std::unordered_map<const btCollisionObject*, btTransform> bounded_;
  std::vector<btCollisionObject*> may_move_;
  bool listed_ = false;
  bool islands_listed_ = false;  // Bullet's own islands pass ran over the objects listed
};

}  // namespace

// ---------------------------------------------------------------------------
// Life

BulletPhysics::BulletPhysics(World& world) : world_(world) {
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  dispatcher_->setNearCallback(near_callback);
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  // New pairs are found once per step, tree against tree, rather than each
  // time a moving body leaves its bounds: the bike's fifteen bodies overlap
  // one another all ride long.
  broadphase_->m_deferedcollide = true;
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics_ = std::make_unique<StepWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  dynamics_->setGravity(btVector3(0.0f, -9.81f, 0.0f));
  filter_.world = this;
  dynamics_->getPairCache()->setOverlapFilterCallback(&filter_);
  // Static objects are marked asleep and their bounds updated only when
  // they move, so hundreds of them cost nothing per step.
  dynamics_->setForceUpdateAllAabbs(false);
  btContactSolverInfo& info = dynamics_->getSolverInfo();
  info.m_numIterations = 20;                    // chains of light bodies (wheel, fork, frame) stay stiff
  info.m_solverMode &= ~SOLVER_RANDMIZE_ORDER;  // the same inputs give the same results
  dynamics_->getDispatchInfo().m_useContinuous = true;
  gCompoundChildShapePairCallback = child_pair_allowed;
  gCompoundCompoundChildShapePairCallback = child_pair_allowed;
  gContactAddedCallback = contact_added;
  (void)world.scene().take_moved();  // the scene reports moves from now on
}

BulletPhysics::~BulletPhysics() {
  for (auto& j : joints_) {
    drop_joint(*j);
    j->joint->backend = nullptr;
  }
  for (auto& c : colliders_) {
    remove_own_object(*c);
    c->collider->backend = nullptr;
  }
  for (auto& b : bodies_) {
    remove_body_from_world(*b);
    b->body->backend = nullptr;
  }
  dynamics_.reset();
}

void BulletPhysics::log_once(const std::string& text) {
  if (logged_.insert(text).second) world_.log().error(text);
}

// ---------------------------------------------------------------------------
// Settings

Vec3 BulletPhysics::gravity() const { return to_vec(dynamics_->getGravity()); }

void BulletPhysics::set_gravity(Vec3 g) {
  dynamics_->setGravity(to_bt(g));
  for (auto& b : bodies_) {
    if (b->rb && b->body->use_gravity && !b->kinematic) b->rb->setGravity(to_bt(g));
  }
}

void BulletPhysics::ignore_layer_collision(int a, int b, bool ignore) {
  MR_ASSERT(a >= 0 && a < Scene::kMaxLayers && b >= 0 && b < Scene::kMaxLayers);
  const std::uint32_t before = layer_ignores_[static_cast<std::size_t>(a)];
  auto set = [&](int x, int y) {
    std::uint32_t& bits = layer_ignores_[static_cast<std::size_t>(x)];
    bits = ignore ? bits | (1u << y) : bits & ~(1u << y);
  };
  set(a, b);
  set(b, a);
  if (layer_ignores_[static_cast<std::size_t>(a)] != before) refilter(nullptr, nullptr);
}

bool BulletPhysics::layer_collision_ignored(int a, int b) const {
  if (a < 0 || a >= Scene::kMaxLayers || b < 0 || b >= Scene::kMaxLayers) return false;
  return (layer_ignores_[static_cast<std::size_t>(a)] >> b) & 1u;
}

void BulletPhysics::ignore_collision(Collider& a, Collider& b, bool ignore) {
  const auto key = pair_key(a, b);
  const bool changed = ignore ? ignored_pairs_.insert(key).second : ignored_pairs_.erase(key) > 0;
  if (!changed) return;
  const ColliderData* ca = data(a);
  const ColliderData* cb = data(b);
  auto object_of = [](const ColliderData* c) -> const btCollisionObject* {
    if (!c) return nullptr;
    if (c->body) return c->body->rb.get();
    return c->own.get();
  };
  refilter(object_of(ca), object_of(cb));
}

bool BulletPhysics::collision_ignored(const Collider& a, const Collider& b) const {
  return ignored_pairs_.count(pair_key(a, b)) > 0;
}

bool BulletPhysics::colliders_may_touch(const ColliderData& a, const ColliderData& b) const {
  const int la = a.collider->object().layer();
  const int lb = b.collider->object().layer();
  if ((layer_ignores_[static_cast<std::size_t>(la)] >> lb) & 1u) return false;
  return ignored_pairs_.empty() || !ignored_pairs_.count(pair_key(*a.collider, *b.collider));
}

bool BulletPhysics::owners_may_touch(const btCollisionObject& a, const btCollisionObject& b) const {
  // What each side is: the body it moves with (if any), whether that body is
  // dynamic, and its colliders.
  struct Side {
    const BodyData* body = nullptr;
    bool dynamic = false;
    bool trigger = false;
    const ColliderData* own = nullptr;  // a collider with its own object
    std::span<ColliderData* const> children;
    std::size_t count() const { return own ? 1 : children.size(); }
    const ColliderData& at(std::size_t i) const { return own ? *own : *children[i]; }
  };
  auto side_of = [](const btCollisionObject& o) {
    Side s;
    if (o.getUserIndex() == static_cast<int>(OwnerKind::body)) {
      const auto* b = static_cast<const BodyData*>(o.getUserPointer());
      s.body = b;
      s.dynamic = !b->kinematic;
      s.children = b->children;
    } else {
      s.own = static_cast<const ColliderData*>(o.getUserPointer());
      s.body = s.own->rides_on;
      s.trigger = s.own->collider->is_trigger;
    }
    return s;
  };
  const Side sa = side_of(a);
  const Side sb = side_of(b);
  if (sa.body && sa.body == sb.body) return false;  // a body never meets itself
  if (sa.trigger || sb.trigger) {
    if (!sa.body && !sb.body) return false;  // two things that never move
  } else if (!sa.dynamic && !sb.dynamic) {
    return false;  // static and kinematic things pass through each other silently
  }
  for (std::size_t i = 0; i < sa.count(); ++i) {
    for (std::size_t k = 0; k < sb.count(); ++k) {
      if (colliders_may_touch(sa.at(i), sb.at(k))) return true;
    }
  }
  return false;
}

ColliderData* BulletPhysics::collider_at(const btCollisionObject& object, int index) const {
  if (object.getUserIndex() == static_cast<int>(OwnerKind::body)) {
    const auto* b = static_cast<const BodyData*>(object.getUserPointer());
    if (b->children.empty()) return nullptr;
    if (!b->compound) return b->children.front();
    if (index < 0 || static_cast<std::size_t>(index) >= b->children.size()) return nullptr;
    return b->children[static_cast<std::size_t>(index)];
  }
  if (object.getUserIndex() == static_cast<int>(OwnerKind::collider)) {
    return static_cast<ColliderData*>(object.getUserPointer());
  }
  return nullptr;
}

// Pairs already formed in the broadphase are not asked again, so a changed
// filter takes effect by taking the objects out and putting them back.
void BulletPhysics::refilter(const btCollisionObject* only_a, const btCollisionObject* only_b) {
  MR_ASSERT(!stepping_);
  auto readd = [&](const btCollisionObject* o) {
    if (!o || !o->getBroadphaseHandle()) return;
    if (o->getUserIndex() == static_cast<int>(OwnerKind::body)) {
      auto* b = static_cast<BodyData*>(o->getUserPointer());
      remove_body_from_world(*b);
      add_body_to_world(*b);
    } else {
      auto* c = static_cast<ColliderData*>(o->getUserPointer());
      build_own_object(*c);
    }
  };
  if (only_a || only_b) {
    // A static collider's pairs are all with moving things; re-adding it
    // is enough either way.
    readd(only_a);
    if (only_b != only_a) readd(only_b);
    return;
  }
  for (auto& b : bodies_) {
    if (b->in_world) {
      remove_body_from_world(*b);
      add_body_to_world(*b);
    }
  }
  for (auto& c : colliders_) {
    if (c->own && c->collider->is_trigger) build_own_object(*c);
  }
}

// ---------------------------------------------------------------------------
// Registration

void BulletPhysics::body_enabled(RigidBody& body) {
  if (body.backend) return;
  auto d = std::make_unique<BodyData>();
  d->body = &body;
  d->world = this;
  d->seq = next_seq_++;
  body.backend = d.get();
  BodyData& b = *d;
  bodies_.push_back(std::move(d));
  // Colliders below it may belong to it now.
  const Object& root = body.object();
  for (auto& c : colliders_) {
    const Object& o = c->collider->object();
    if (&o == &root || o.is_child_of(root)) c->dirty = true;
  }
  mark_joints_of(b);
  write_order_dirty_ = true;
  dirty_ = true;
}

void BulletPhysics::body_disabled(RigidBody& body) {
  BodyData* b = data(body);
  if (!b) return;
  MR_ASSERT(!stepping_);
  for (auto& j : joints_) {
    if (j->a == b || j->b == b) drop_joint(*j);
  }
  mark_joints_of(*b);
  for (auto& c : colliders_) {
    if (c->body == b) {
      c->body = nullptr;
      c->child_index = -1;
      c->dirty = true;
    }
    if (c->rides_on == b) {
      c->rides_on = nullptr;
      c->dirty = true;
    }
  }
  b->children.clear();
  remove_body_from_world(*b);
  body.backend = nullptr;
  std::erase_if(write_order_, [b](BodyData* x) { return x == b; });
  std::erase_if(bodies_, [b](const std::unique_ptr<BodyData>& x) { return x.get() == b; });
  write_order_dirty_ = true;
  dirty_ = true;
}

void BulletPhysics::body_settings_changed(RigidBody& body) {
  BodyData* b = data(body);
  if (!b) return;
  if (!b->rb || b->dirty || body.is_kinematic() != b->kinematic) {
    // A switch between kinematic and dynamic rebuilds the mass and joints.
    b->dirty = true;
    dirty_ = true;
    return;
  }
  apply_body_settings(*b);
  clamp_velocities();
}

void BulletPhysics::collider_enabled(Collider& collider) {
  if (collider.backend) return;
  auto d = std::make_unique<ColliderData>();
  d->collider = &collider;
  d->world = this;
  d->seq = next_seq_++;
  collider.backend = d.get();
  colliders_.push_back(std::move(d));
  dirty_ = true;
}

void BulletPhysics::collider_disabled(Collider& collider) {
  ColliderData* c = data(collider);
  if (!c) return;
  MR_ASSERT(!stepping_);
  if (c->body) detach_from_body(*c);
  remove_own_object(*c);
  forget_touches_of(c->seq);
  std::erase(riding_triggers_, c);
  std::erase(moved_triggers_, c);
  collider.backend = nullptr;
  std::erase_if(colliders_, [c](const std::unique_ptr<ColliderData>& x) { return x.get() == c; });
}

void BulletPhysics::collider_destroyed(Collider& collider) {
  collider_disabled(collider);
  if (ignored_pairs_.empty()) return;
  const std::uint64_t key = handle_key(collider);
  std::erase_if(ignored_pairs_, [key](const auto& p) { return p.first == key || p.second == key; });
}

void BulletPhysics::joint_enabled(Joint& joint) {
  if (joint.backend) return;
  auto d = std::make_unique<JointData>();
  d->joint = &joint;
  d->seq = next_seq_++;
  joint.backend = d.get();
  joints_.push_back(std::move(d));
  dirty_ = true;
}

void BulletPhysics::joint_disabled(Joint& joint) {
  JointData* j = data(joint);
  if (!j) return;
  drop_joint(*j);
  joint.backend = nullptr;
  std::erase_if(joints_, [j](const std::unique_ptr<JointData>& x) { return x.get() == j; });
}

void BulletPhysics::mark_joints_of(const BodyData& b) {
  const Object& o = b.body->object();
  for (auto& j : joints_) {
    if (j->a == &b || j->b == &b || &j->joint->object() == &o || j->joint->connected_body.get() == b.body) {
      j->dirty = true;
      dirty_ = true;
    }
  }
}

void BulletPhysics::detach_from_body(ColliderData& c) {
  BodyData* b = c.body;
  if (!b) return;
  // Out of the world until rebuilt: its compound still points at the shape.
  remove_body_from_world(*b);
  std::erase(b->children, &c);
  b->dirty = true;
  dirty_ = true;
  c.body = nullptr;
  c.child_index = -1;
}

void BulletPhysics::forget_touches_of(std::uint64_t seq) {
  std::erase_if(touching_, [seq](const auto& entry) { return entry.first.a == seq || entry.first.b == seq; });
}

// ---------------------------------------------------------------------------
// Building

void BulletPhysics::flush() {
  MR_ASSERT(!stepping_);
  // Building may mark more things dirty (a rebuilt body re-makes its
  // joints); go round until everything stands.
  for (int round = 0; dirty_ && round < 4; ++round) {
    dirty_ = false;
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
      if (colliders_[i]->dirty) attach_collider(*colliders_[i]);
    }
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
      if (bodies_[i]->dirty) rebuild_body(*bodies_[i]);
    }
    for (std::size_t i = 0; i < joints_.size(); ++i) {
      if (joints_[i]->dirty) build_joint(*joints_[i]);
    }
  }
  riding_triggers_.clear();
  for (auto& c : colliders_) {
    if (c->own && c->collider->is_trigger && c->rides_on) riding_triggers_.push_back(c.get());
  }
}

void BulletPhysics::attach_collider(ColliderData& c) {
  c.dirty = false;
  if (c.body) detach_from_body(c);
  remove_own_object(c);
  c.rides_on = nullptr;
  build_collider_shape(c);
  if (!c.shape) return;

  RigidBody* rb = c.collider->attached_body();
  BodyData* b = rb ? data(*rb) : nullptr;
  if (c.collider->is_trigger) {
    c.rides_on = b;
    build_own_object(c);
    return;
  }
  if (b && dynamic_cast<MeshCollider*>(c.collider)) {
    log_once("the mesh collider on \"" + c.collider->object().path() +
             "\" is left out: triangle meshes cannot move with a body");
    return;
  }
  if (b) {
    c.body = b;
    b->dirty = true;
    dirty_ = true;
  } else {
    build_own_object(c);
  }
}

void BulletPhysics::build_own_object(ColliderData& c) {
  if (c.own && c.own->getBroadphaseHandle()) dynamics_->removeCollisionObject(c.own.get());
  if (!c.shape) {
    c.own.reset();
    return;
  }
  if (!c.own) c.own = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *c.own;
  o.setCollisionShape(c.shape.get());
  o.setUserPointer(&c);
  o.setUserIndex(static_cast<int>(OwnerKind::collider));
  const bool trigger = c.collider->is_trigger;
  o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK |
                      (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
  o.setFriction(c.collider->friction);
  o.setRestitution(c.collider->bounciness);
  o.setWorldTransform(object_transform(c.collider->object()) * c.shape_offset);
  dynamics_->addCollisionObject(&o, trigger ? kGroupTrigger : kGroupStatic, btBroadphaseProxy::AllFilter);
  // A trigger riding on a body must stay awake to meet static triggers; all
  // else rests and has its bounds updated only when it moves.
  o.forceActivationState(c.rides_on ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void BulletPhysics::remove_own_object(ColliderData& c) {
  if (!c.own) return;
  if (c.own->getBroadphaseHandle()) dynamics_->removeCollisionObject(c.own.get());
  c.own.reset();
}

void BulletPhysics::remove_body_from_world(BodyData& b) {
  if (!b.in_world) return;
  dynamics_->removeRigidBody(b.rb.get());
  b.in_world = false;
}

void BulletPhysics::add_body_to_world(BodyData& b) {
  if (b.in_world || !b.rb) return;
  const int group = b.kinematic ? kGroupKinematic : kGroupDynamic;
  dynamics_->addRigidBody(b.rb.get(), group, btBroadphaseProxy::AllFilter);
  b.in_world = true;
  apply_body_settings(b);
}

void BulletPhysics::rebuild_body(BodyData& b) {
  b.dirty = false;
  ++body_builds_;
  remove_body_from_world(b);
  RigidBody& body = *b.body;
  b.children.clear();
  for (auto& c : colliders_) {
    if (c->body == &b && c->shape) b.children.push_back(c.get());
  }
  btVector3 inertia;
  compute_mass(b, inertia);
  b.kinematic = body.is_kinematic();

  // The shape: the one collider's own, when it sits on the body's frame.
  btCollisionShape* shape = nullptr;
  b.compound.reset();
  if (b.children.size() == 1 &&
      same_transform(b.principal_inverse * b.children[0]->in_body, btTransform::getIdentity())) {
    shape = b.children[0]->shape.get();
    b.children[0]->child_index = -1;
  } else if (!b.children.empty()) {
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
    for (std::size_t i = 0; i < b.children.size(); ++i) {
      b.compound->addChildShape(b.principal_inverse * b.children[i]->in_body, b.children[i]->shape.get());
      b.children[i]->child_index = static_cast<int>(i);
    }
    shape = b.compound.get();
  } else {
    if (!b.empty) b.empty = std::make_unique<btEmptyShape>();
    shape = b.empty.get();
  }

  const btScalar mass = b.kinematic ? 0.0f : b.built_mass;
  const btVector3 local_inertia = b.kinematic ? btVector3(0, 0, 0) : inertia;
  const bool fresh = !b.rb;
  if (fresh) {
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, local_inertia);
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(&b);
    b.rb->setUserIndex(static_cast<int>(OwnerKind::body));
  } else {
    b.rb->setCollisionShape(shape);
    b.rb->setMassProps(mass, local_inertia);
  }
  // A ball only touches what lies under it: the points Bullet keeps a
  // little ahead of a rolling ball, not yet touching, are not solved, or a
  // fast wheel would be pushed up by each seam it comes to.
  b.rb->setContactProcessingThreshold(shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE ? 0.0f : BT_LARGE_FLOAT);
  int flags = b.rb->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  flags =
      b.kinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT : flags & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  b.rb->setCollisionFlags(flags);
  b.rb->setFlags(b.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  if (!b.children.empty()) {
    b.rb->setFriction(b.children[0]->collider->friction);
    b.rb->setRestitution(b.children[0]->collider->bounciness);
  }
  const btTransform pose = body_transform_from_object(b);
  b.rb->setCenterOfMassTransform(pose);
  b.rb->setInterpolationWorldTransform(pose);
  b.target = b.previous_target = pose;
  b.parked = false;
  if (b.kinematic) {
    b.rb->setLinearVelocity(btVector3(0, 0, 0));
    b.rb->setAngularVelocity(btVector3(0, 0, 0));
  }
  b.rb->updateInertiaTensor();
  b.current_position = b.previous_position = body.object().position();
  b.current_rotation = b.previous_rotation = body.object().rotation();
  b.shows_interpolated = false;
  add_body_to_world(b);
  b.rb->activate(true);
  mark_joints_of(b);
  write_order_dirty_ = true;
}

void BulletPhysics::apply_body_settings(BodyData& b) {
  if (!b.rb) return;
  RigidBody& body = *b.body;
  btRigidBody& rb = *b.rb;
  const Constraints& c = body.constraints();
  rb.setLinearFactor(btVector3(c.freeze_position_x ? 0.0f : 1.0f, c.freeze_position_y ? 0.0f : 1.0f,
                               c.freeze_position_z ? 0.0f : 1.0f));
  rb.setAngularFactor(btVector3(c.freeze_rotation_x ? 0.0f : 1.0f, c.freeze_rotation_y ? 0.0f : 1.0f,
                                c.freeze_rotation_z ? 0.0f : 1.0f));
  // Gyroscopic terms would turn a locked body about its locked axes.
  const bool any_rotation_lock = c.freeze_rotation_x || c.freeze_rotation_y || c.freeze_rotation_z;
  int flags = rb.getFlags();
  flags = any_rotation_lock ? flags & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY
                            : flags | BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY;
  rb.setFlags(flags);
  rb.setDamping(std::clamp(body.linear_damping, 0.0f, 1.0f), std::clamp(body.angular_damping, 0.0f, 1.0f));
  rb.setGravity(body.use_gravity && !b.kinematic ? dynamics_->getGravity() : btVector3(0, 0, 0));
  rb.setSleepingThresholds(std::max(0.0f, body.sleep_linear_speed), std::max(0.0f, body.sleep_angular_speed));

  const CollisionDetection detection = body.collision_detection();
  if (detection != CollisionDetection::discrete && rb.getCollisionShape()) {
    btVector3 lo, hi;
    rb.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 half = (hi - lo) * 0.5f;
    const btScalar smallest = std::max(0.005f, std::min({half.x(), half.y(), half.z()}));
    // Swept only when it moves more than its own thickness in a step, which
    // is when it could pass through something, or faster than it was told.
    rb.setCcdSweptSphereRadius(0.8f * smallest);
    rb.setCcdMotionThreshold(std::max(smallest, body.continuous_above_speed() * Time::kFixedStep));
  } else {
    rb.setCcdMotionThreshold(0.0f);
  }
  if (btBroadphaseProxy* proxy = rb.getBroadphaseHandle()) {
    // Bullet's swept tests use these bits: what a fast body may not pass.
    proxy->m_collisionFilterMask =
        detection == CollisionDetection::continuous ? kGroupStatic : kGroupStatic | kGroupDynamic | kGroupKinematic;
  }
  if (b.kinematic) {
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else if (rb.getActivationState() == DISABLE_DEACTIVATION) {
    rb.forceActivationState(ACTIVE_TAG);
  }
}

btTransform BulletPhysics::object_transform(const Object& o) const {
  return btTransform(to_bt(o.rotation()), to_bt(o.position()));
}

btTransform BulletPhysics::body_transform_from_object(const BodyData& b) const {
  return object_transform(b.body->object()) * b.principal;
}

BodyData* BulletPhysics::built(RigidBody& body) {
  ensure_built();
  BodyData* b = data(body);
  return b && b->rb && b->in_world ? b : nullptr;
}

// ---------------------------------------------------------------------------
// Queries and pushes

std::size_t BulletPhysics::memory_bytes() const {
  // Our records and Bullet's objects by their sizes, triangle meshes by
  // their arrays and trees; the broadphase and contacts by their counts.
  std::size_t bytes = 0;
  for (const auto& b : bodies_) {
    bytes += sizeof(BodyData) + (b->rb ? sizeof(btRigidBody) : 0) + (b->compound ? sizeof(btCompoundShape) : 0);
    if (b->compound) bytes += static_cast<std::size_t>(b->compound->getNumChildShapes()) * sizeof(btCompoundShapeChild);
  }
  for (const auto& c : colliders_) {
    bytes += sizeof(ColliderData) + (c->own ? sizeof(btCollisionObject) : 0) + sizeof(btBoxShape);
    bytes += c->mesh_vertices.capacity() * sizeof(btScalar) + c->mesh_indices.capacity() * sizeof(int);
    if (c->mesh_arrays) bytes += sizeof(btTriangleIndexVertexArray);
    if (auto* mesh = dynamic_cast<btBvhTriangleMeshShape*>(c->shape.get())) {
      if (btOptimizedBvh* bvh = mesh->getOptimizedBvh()) {
        const auto nodes =
            static_cast<std::size_t>(bvh->getQuantizedNodeArray().size() + bvh->getLeafNodeArray().size());
        bytes += sizeof(btOptimizedBvh) + nodes * sizeof(btQuantizedBvhNode);
      }
    }
    if (c->edge_info) bytes += static_cast<std::size_t>(c->edge_info->size()) * (sizeof(btTriangleInfo) + 8);
  }
  bytes += joints_.size() * (sizeof(JointData) + sizeof(btGeneric6DofSpring2Constraint));
  bytes += static_cast<std::size_t>(dynamics_->getNumCollisionObjects()) * 2 * sizeof(btDbvtNode);
  bytes += static_cast<std::size_t>(dispatcher_->getNumManifolds()) * sizeof(btPersistentManifold);
  bytes += static_cast<std::size_t>(broadphase_->getOverlappingPairCache()->getNumOverlappingPairs()) *
           (sizeof(btBroadphasePair) + 2 * sizeof(int));
  return bytes;
}

std::optional<PhysicsWorld::BodyState> BulletPhysics::body_state(RigidBody& body) {
  BodyData* b = built(body);
  if (!b) return std::nullopt;
  // A parked body is where its object was put at the last step, with the
  // speed of that step, as it would be had it followed.
  const btTransform& t = b->parked ? b->target : b->rb->getCenterOfMassTransform();
  const btTransform object = t * b->principal_inverse;
  BodyState s;
  s.position = to_vec(object.getOrigin());
  s.rotation = glm::normalize(to_quat(object.getRotation()));
  s.center_of_mass = to_vec(t.getOrigin());
  s.velocity = to_vec(b->rb->getLinearVelocity());
  s.angular_velocity = to_vec(b->rb->getAngularVelocity());
  if (b->parked) {
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(b->previous_target, b->target, Time::kFixedStep, linear, angular);
    s.velocity = to_vec(linear);
    s.angular_velocity = to_vec(angular);
  }
  s.sleeping = b->rb->getActivationState() == ISLAND_SLEEPING;
  return s;
}

void BulletPhysics::set_body_velocity(RigidBody& body, Vec3 velocity) {
  BodyData* b = built(body);
  if (!b || b->kinematic) return;
  b->rb->setLinearVelocity(to_bt(velocity) * b->rb->getLinearFactor());
  b->rb->activate(true);
}

void BulletPhysics::set_body_angular_velocity(RigidBody& body, Vec3 angular_velocity) {
  BodyData* b = built(body);
  if (!b || b->kinematic) return;
  btVector3 w = to_bt(angular_velocity) * b->rb->getAngularFactor();
  const btScalar cap = body.max_angular_velocity();
  if (w.length() > cap) w *= cap / w.length();
  b->rb->setAngularVelocity(w);
  b->rb->activate(true);
}

void BulletPhysics::apply(RigidBody& body, Vec3 value, const Vec3* world_point, bool torque, ForceMode mode) {
  BodyData* b = built(body);
  if (!b || b->kinematic) return;  // nothing pushes a kinematic body
  btRigidBody& rb = *b->rb;
  const btVector3 v = to_bt(value);
  if (torque) {
    if (mode == ForceMode::force) {
      rb.applyTorque(v);
    } else {
      rb.applyTorqueImpulse(v);
    }
  } else if (world_point) {
    const btVector3 arm = to_bt(*world_point) - rb.getCenterOfMassPosition();
    if (mode == ForceMode::force) {
      rb.applyForce(v, arm);
    } else {
      rb.applyImpulse(v, arm);
    }
  } else if (mode == ForceMode::force) {
    rb.applyCentralForce(v);
  } else {
    rb.applyCentralImpulse(v);
  }
  rb.activate(true);
}

void BulletPhysics::set_body_sleeping(RigidBody& body, bool asleep) {
  BodyData* b = built(body);
  if (!b || b->kinematic) return;
  if (asleep) {
    b->rb->setLinearVelocity(btVector3(0, 0, 0));
    b->rb->setAngularVelocity(btVector3(0, 0, 0));
    b->rb->forceActivationState(ISLAND_SLEEPING);
  } else {
    b->rb->activate(true);
  }
}

namespace {

struct RayCallback final : btCollisionWorld::RayResultCallback {
  const BulletPhysics* world = nullptr;
  std::uint32_t layer_mask = 0;
  ColliderData* hit = nullptr;
  btVector3 normal;

  // A trigger or a collider on a layer outside the mask is never hit, so a
  // collision object that is only that is not tested at all (a course's
  // zones and scenery lie over the lane); the parts of a body are filtered
  // one by one below.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() != static_cast<int>(OwnerKind::collider)) return true;
    const auto* c = static_cast<const ColliderData*>(o->getUserPointer());
    return !c->collider->is_trigger && ((layer_mask >> c->collider->object().layer()) & 1u);
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
    const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderData* c = world->collider_at(*r.m_collisionObject, index);
    if (!c || c->collider->is_trigger) return m_closestHitFraction;
    if (!((layer_mask >> c->collider->object().layer()) & 1u)) return m_closestHitFraction;
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hit = c;
    normal =
        normal_in_world ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

}  // namespace

std::optional<RaycastHit> BulletPhysics::raycast(Vec3 origin, Vec3 direction, float max_distance,
                                                 std::uint32_t layer_mask) const {
  const float len = glm::length(direction);
  if (len < 1e-8f || !(max_distance > 0.0f)) return std::nullopt;
  const_cast<BulletPhysics*>(this)->ensure_built();
  const Vec3 dir = direction / len;
  const btVector3 from = to_bt(origin);
  const btVector3 to = to_bt(origin + dir * max_distance);
  RayCallback cb;
  cb.world = this;
  cb.layer_mask = layer_mask;
  dynamics_->rayTest(from, to, cb);
  if (!cb.hit) return std::nullopt;
  RaycastHit hit;
  hit.collider = cb.hit->collider;
  hit.distance = cb.m_closestHitFraction * max_distance;
  hit.point = origin + dir * hit.distance;
  hit.normal = glm::normalize(to_vec(cb.normal));
  return hit;
}

// ---------------------------------------------------------------------------
// Stepping

float BulletPhysics::step_fraction() const {
  // The game clock's own remainder: how far the frame has gone past the
  // last step, so the drawn poses follow the clock that runs the steps
  // (even when a replay sets where that clock stands).
  const double owed = world_.time().step_remainder() / static_cast<double>(Time::kFixedStep);
  return static_cast<float>(std::clamp(owed, 0.0, 1.0));
}

void BulletPhysics::frame_begin() {
  // The steps this frame runs, so that the drawn poses can be placed
  // between the last two steps after the last one.
  steps_this_frame_ = 0;
  steps_expected_ = world_.time().frame_steps();
  if (steps_expected_ == 0) show_interpolated(step_fraction());
}

void BulletPhysics::physics_step(float dt) {
  ++steps_this_frame_;
  std::vector<ObjectRef> moved = world_.scene().take_moved();
  restore_physics_poses(moved);
  follow_moved_objects(moved);
  ensure_built();
  sync_body_fields();
  ensure_built();
  follow_kinematic_and_triggers();
  clamp_velocities();
  for (BodyData* b : write_order_) {
    b->previous_position = b->current_position;
    b->previous_rotation = b->current_rotation;
  }

  stepping_ = true;
  dynamics_->stepSimulation(dt, 0);
  stepping_ = false;
  ++steps_;

  clamp_velocities();
  write_back();
  collect_touches();
  deliver_events();

  if (steps_this_frame_ == steps_expected_) show_interpolated(step_fraction());
}

void BulletPhysics::restore_physics_poses(const std::vector<ObjectRef>& moved) {
  for (BodyData* b : write_order_) {
    if (!b->shows_interpolated) continue;
    b->shows_interpolated = false;
    Object& o = b->body->object();
    // Code placed this very object: that pose wins, and teleports the body.
    if (std::find(moved.begin(), moved.end(), ObjectRef(&o)) != moved.end()) continue;
    const Object* parent = o.parent();
    const Vec3 p =
        parent ? Vec3(parent->local_to_world() * Vec4(b->physics_local_position, 1.0f)) : b->physics_local_position;
    const Quat q = parent ? parent->rotation() * b->physics_local_rotation : b->physics_local_rotation;
    o.set_pose_from_physics(p, q);
  }
}

void BulletPhysics::follow_moved_objects(const std::vector<ObjectRef>& moved) {
  if (moved.empty()) return;
  ensure_built();
  std::vector<Object*> stack;
  for (const ObjectRef& ref : moved) {
    Object* top = ref.get();
    if (!top || !top->active_in_hierarchy()) continue;
    stack.push_back(top);
    while (!stack.empty()) {
      Object* o = stack.back();
      stack.pop_back();
      for (Object* child : o->children()) stack.push_back(child);
      for (const auto& component : o->components()) {
        if (auto* rb = dynamic_cast<RigidBody*>(component.get())) {
          BodyData* b = data(*rb);
          if (!b || !b->rb || b->dirty || !b->in_world) continue;
          const btTransform t = body_transform_from_object(*b);
          // From the pose code gave it last (a parked body's physics pose lags).
          if (b->kinematic && kinematic_step(b->target, t)) {
            // A kinematic body animated by code moves on with the speed of
            // its motion, so what rests on it goes along; the step sets it.
            continue;
          }
          // Code moved it: it jumps there, keeping its velocity (a kinematic
          // one gains none from a jump).
          b->rb->setCenterOfMassTransform(t);
          b->rb->setInterpolationWorldTransform(t);
          b->target = t;
          b->rb->activate(true);
          b->previous_position = b->current_position = o->position();
          b->previous_rotation = b->current_rotation = o->rotation();
          b->physics_local_position = o->local_position();
          b->physics_local_rotation = o->local_rotation();
        } else if (auto* col = dynamic_cast<Collider*>(component.get())) {
          ColliderData* c = data(*col);
          if (!c || c->dirty) continue;
          if (o->lossy_scale() != c->built_scale) {
            c->dirty = true;
            dirty_ = true;
            continue;
          }
          if (c->body) {
            // A collider moved within its body: its place in the compound
            // changed. Told from the local poses between them, which stay as
            // they are while the body alone moves (its world pose and the
            // collider's, taken apart, differ in their last bits at every
            // turn of a swinging hammer).
            const auto [position, rotation] = pose_in_body(*o, c->body->body->object());
            if (position != c->built_position_in_body || rotation != c->built_rotation_in_body) {
              c->dirty = true;
              dirty_ = true;
            }
          } else if (c->own && !c->collider->is_trigger) {
            c->own->setWorldTransform(object_transform(*o) * c->shape_offset);
            dynamics_->updateSingleAabb(c->own.get());
          } else if (c->own && !c->rides_on) {
            moved_triggers_.push_back(c);  // follows in registration order with the riding ones
          }
        }
      }
    }
  }
}

void BulletPhysics::follow_kinematic_and_triggers() {
  // A kinematic body's motion matters only where it can meet a dynamic
  // body (awake or resting). Far from all of them it is parked: it keeps its
  // place in the physics world (and so its bounds in the broadphase) while
  // its object moves on, and when one comes within kParkMargin it steps to
  // where its object is with the speed of its last step, as if it had
  // followed all along. A level's far animations then cost no physics.
  constexpr btScalar kParkMargin = 5.0f;  // metres: several steps at any speed the game reaches
  dynamic_bounds_.clear();
  btScalar widest = 0;
  for (BodyData* b : write_order_) {
    if (b->kinematic || !b->in_world) continue;
    btVector3 lo, hi;
    b->rb->getAabb(lo, hi);
    const btVector3 margin(kParkMargin, kParkMargin, kParkMargin);
    dynamic_bounds_.emplace_back(lo - margin, hi + margin);
    widest = std::max(widest, hi.x() - lo.x() + 2 * kParkMargin);
  }
  // Sorted along x, the length of a course: a box is looked for among the
  // few that start within reach of it.
  std::sort(dynamic_bounds_.begin(), dynamic_bounds_.end(),
            [](const auto& a, const auto& b) { return a.first.x() < b.first.x(); });
  auto near_dynamic = [&](const btVector3& lo, const btVector3& hi) {
    auto it = std::lower_bound(dynamic_bounds_.begin(), dynamic_bounds_.end(), lo.x() - widest,
                               [](const auto& box, btScalar x) { return box.first.x() < x; });
    for (; it != dynamic_bounds_.end() && it->first.x() <= hi.x(); ++it) {
      if (TestAabbAgainstAabb2(lo, hi, it->first, it->second)) return true;
    }
    return false;
  };
  for (BodyData* b : write_order_) {
    if (!b->kinematic || !b->in_world) continue;
    btRigidBody& rb = *b->rb;
    const btTransform t = body_transform_from_object(*b);
    b->previous_target = b->target;
    b->target = t;
    btVector3 lo, hi, now_lo, now_hi;
    rb.getCollisionShape()->getAabb(t, lo, hi);
    rb.getAabb(now_lo, now_hi);
    if (!near_dynamic(lo, hi) && !near_dynamic(now_lo, now_hi)) {
      b->parked = true;
      continue;
    }
    if (b->parked) {
      // Bullet derives the velocity from the last saved pose and this one.
      b->parked = false;
      rb.setInterpolationWorldTransform(b->previous_target);
    }
    // Bullet derives the kinematic velocity (what it pushes others with)
    // from the last pose and this one; an unchanged pose keeps its bounds.
    if (std::memcmp(&t, &rb.getWorldTransform(), sizeof t) != 0) rb.setWorldTransform(t);
  }
  // Only a trigger on a body, or one whose object code moved, can have
  // moved; they are put in place in registration order, as every trigger
  // would be, so the broadphase sees the same moves in the same order.
  std::vector<ColliderData*>& follow = moved_triggers_;
  if (!follow.empty()) {
    follow.insert(follow.end(), riding_triggers_.begin(), riding_triggers_.end());
    std::sort(follow.begin(), follow.end(),
              [](const ColliderData* x, const ColliderData* y) { return x->seq < y->seq; });
    follow.erase(std::unique(follow.begin(), follow.end()), follow.end());
  }
  for (ColliderData* c : follow.empty() ? riding_triggers_ : follow) {
    if (!c->own || !c->collider->is_trigger) continue;
    const btTransform t = object_transform(c->collider->object()) * c->shape_offset;
    if (same_transform(t, c->own->getWorldTransform())) continue;
    c->own->setWorldTransform(t);
    c->placed_at_step = steps_ + 1;
    dynamics_->updateSingleAabb(c->own.get());
  }
  moved_triggers_.clear();
}

void BulletPhysics::sync_body_fields() {
  for (auto& b : bodies_) {
    if (!b->rb || b->dirty) continue;
    RigidBody& body = *b->body;
    if (!b->kinematic && (body.mass != b->built_mass || body.center_of_mass != b->built_center)) {
      b->dirty = true;
      dirty_ = true;
      continue;
    }
    b->rb->setDamping(std::clamp(body.linear_damping, 0.0f, 1.0f), std::clamp(body.angular_damping, 0.0f, 1.0f));
    b->rb->setGravity(body.use_gravity && !b->kinematic ? dynamics_->getGravity() : btVector3(0, 0, 0));
    b->rb->setSleepingThresholds(std::max(0.0f, body.sleep_linear_speed), std::max(0.0f, body.sleep_angular_speed));
  }
  if (write_order_dirty_) {
    write_order_dirty_ = false;
    write_order_.clear();
    for (auto& b : bodies_) {
      if (b->rb) write_order_.push_back(b.get());
    }
  }
  // Parents before children, so that each object's pose is written against
  // its parent's new one. Depths change only when code re-parents.
  bool changed = false;
  for (BodyData* b : write_order_) {
    const int d = depth_of(b->body->object());
    changed = changed || d != b->depth;
    b->depth = d;
  }
  if (changed || !std::is_sorted(write_order_.begin(), write_order_.end(), [](const BodyData* x, const BodyData* y) {
        return x->depth != y->depth ? x->depth < y->depth : x->seq < y->seq;
      })) {
    std::sort(write_order_.begin(), write_order_.end(), [](const BodyData* x, const BodyData* y) {
      return x->depth != y->depth ? x->depth < y->depth : x->seq < y->seq;
    });
  }
}

void BulletPhysics::clamp_velocities() {
  for (BodyData* b : write_order_) {
    if (b->kinematic || !b->in_world || !b->rb->isActive()) continue;
    btRigidBody& rb = *b->rb;
    // Locked axes hold no velocity at all, whatever the solver left there.
    rb.setLinearVelocity(rb.getLinearVelocity() * rb.getLinearFactor());
    btVector3 w = rb.getAngularVelocity() * rb.getAngularFactor();
    const btScalar cap = b->body->max_angular_velocity();
    const btScalar speed = w.length();
    if (speed > cap) w *= cap / speed;
    rb.setAngularVelocity(w);
  }
}

void BulletPhysics::write_back() {
  for (BodyData* b : write_order_) {
    if (b->kinematic || !b->in_world) continue;
    Object& o = b->body->object();
    // A resting root object cannot have moved; anything below a parent
    // might have, with the parent.
    if (!b->rb->isActive() && !o.parent()) continue;
    const btTransform t = b->rb->getCenterOfMassTransform() * b->principal_inverse;
    const Vec3 p = to_vec(t.getOrigin());
    const Quat q = glm::normalize(to_quat(t.getRotation()));
    o.set_pose_from_physics(p, q);
    b->current_position = p;
    b->current_rotation = q;
    b->physics_local_position = o.local_position();
    b->physics_local_rotation = o.local_rotation();
  }
}

void BulletPhysics::show_interpolated(float alpha) {
  // A body that code has just made kinematic is one already, though the
  // simulation learns so at its next build: its object keeps the pose the
  // code gave it (a pause holds the bike where the physics had it, whenever
  // the next step comes).
  auto kinematic = [](const BodyData* b) { return b->kinematic || b->body->is_kinematic(); };
  bool any = false;
  for (BodyData* b : write_order_) any = any || (b->body->interpolate() && !kinematic(b));
  if (!any) return;
  for (BodyData* b : write_order_) {
    if (kinematic(b) || !b->in_world) continue;
    Object& o = b->body->object();
    if (b->body->interpolate()) {
      const Vec3 p = glm::mix(b->previous_position, b->current_position, alpha);
      const Quat q = slerp_clamped(b->previous_rotation, b->current_rotation, alpha);
      o.set_pose_from_physics(p, q);
    } else {
      // Keep its own pose while an interpolated parent moved under it.
      o.set_pose_from_physics(b->current_position, b->current_rotation);
    }
    b->shows_interpolated = true;
  }
}

void BulletPhysics::collect_touches() {
  std::map<PairKey, Touch> now;
  const int manifolds = dispatcher_->getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int k = 0; k < m->getNumContacts(); ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      if (pt.getDistance() > kTouchDistance) continue;
      ColliderData* c0 = collider_at(*o0, pt.m_index0);
      ColliderData* c1 = collider_at(*o1, pt.m_index1);
      if (!c0 || !c1 || c0 == c1) continue;
      const bool swapped = c0->seq > c1->seq;
      ColliderData* a = swapped ? c1 : c0;
      ColliderData* b = swapped ? c0 : c1;
      const float depth = -pt.getDistance();
      auto [it, inserted] = now.try_emplace(PairKey{a->seq, b->seq});
      if (!inserted && depth <= it->second.depth) continue;
      Touch& t = it->second;
      t.a = a->collider;
      t.b = b->collider;
      t.depth = depth;
      t.trigger = a->collider->is_trigger || b->collider->is_trigger;
      const btVector3 point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f;
      t.point = to_vec(point);
      // Bullet's normal points from body 1 towards body 0.
      t.normal = to_vec(swapped ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
      auto velocity_at = [&](const btCollisionObject* o) {
        const btRigidBody* rb = btRigidBody::upcast(o);
        if (!rb) return btVector3(0, 0, 0);
        return rb->getVelocityInLocalPoint(point - rb->getCenterOfMassPosition());
      };
      const btVector3 v0 = velocity_at(o0);
      const btVector3 v1 = velocity_at(o1);
      t.relative = to_vec(swapped ? v1 - v0 : v0 - v1);
    }
  }
  for (const auto& [key, touch] : touching_) {
    if (!touch.trigger && !now.count(key)) events_.push_back(Event{EventKind::exit, touch});
  }
  for (const auto& [key, touch] : now) {
    if (!touch.trigger && !touching_.count(key)) events_.push_back(Event{EventKind::enter, touch});
  }
  for (const auto& [key, touch] : now) {
    if (touch.trigger && !touching_.count(key)) events_.push_back(Event{EventKind::trigger, touch});
  }
  touching_ = std::move(now);
}

void BulletPhysics::deliver_events() {
  std::vector<Event> events;
  events.swap(events_);
  for (const Event& e : events) {
    deliver(e.touch, true, e.kind);
    deliver(e.touch, false, e.kind);
  }
}

void BulletPhysics::deliver(const Touch& touch, bool to_a, EventKind kind) {
  Collider* self = (to_a ? touch.a : touch.b).get();
  Collider* other = (to_a ? touch.b : touch.a).get();
  if (!self || !other) return;  // destroyed by an earlier callback
  Collision collision;
  collision.collider = other;
  collision.object = &other->object();
  collision.body = other->attached_body();
  collision.this_collider = self;
  collision.point = touch.point;
  collision.normal = to_a ? touch.normal : -touch.normal;
  collision.relative_velocity = to_a ? touch.relative : -touch.relative;

  Object* targets[2] = {&self->object(), nullptr};
  if (RigidBody* body = self->attached_body(); body && &body->object() != targets[0]) targets[1] = &body->object();
  for (Object* target : targets) {
    if (!target) continue;
    std::vector<Ref<Component>> receivers;
    for (const auto& c : target->components()) receivers.emplace_back(c.get());
    for (const Ref<Component>& ref : receivers) {
      Component* c = ref.get();
      if (!c || !c->is_active_and_enabled()) continue;
      // The callback may have destroyed either collider.
      Collider* live_other = (to_a ? touch.b : touch.a).get();
      if (!live_other) return;
      switch (kind) {
        case EventKind::enter: c->on_collision_enter(collision); break;
        case EventKind::exit: c->on_collision_exit(collision); break;
        case EventKind::trigger: c->on_trigger_enter(*live_other); break;
      }
    }
  }
}

}  // namespace engine::bullet
