// Collision shapes from collider settings, and a body's mass properties from
// its colliders.
#include "platform/bullet/bullet_physics.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace engine::bullet {
namespace {

// Turns one collider's settings and its object's world scale into a Bullet shape with a volume and
// an offset, then combines the colliders of a body into a mass frame and principal inertia. The
// two halves meet in ColliderData: build_collider_shape leaves shape, volume and shape_offset
// there, and compute_mass reads them for each entry of the body's children. So the children need
// their shapes built first, because compute_mass dereferences each one. A collider with unusable
// settings ends with a null shape and a logged reason.
constexpr float kPiF = 3.14159265358979f;

// Which of a shape's local axes its length runs along.
int axis_of(int direction) { return std::clamp(direction, 0, 2); }

// Takes the larger of the two scales across the axis, since the cross-section must stay round.
// Scale (2, 5, 3) along axis 1 gives 3.
float radial_scale(Vec3 s, int axis) {
  float r = 0.0f;
  for (int i = 0; i < 3; ++i) {
    if (i != axis) r = std::max(r, s[i]);
  }
  return r;
}

}  // namespace

// Everything from the last build is cleared first, so an early return through `bad` leaves a null
// shape and zero volume. The shape goes before the mesh arrays and edge info because a mesh shape
// points into both.
void BulletPhysics::build_collider_shape(ColliderData& c) {
  c.shape.reset();
  c.mesh_arrays.reset();
  c.edge_info.reset();
  c.mesh_vertices.clear();
  c.mesh_indices.clear();
  c.volume = 0.0f;
  Collider& col = *c.collider;
  const Object& o = col.object();
  c.built_scale = o.lossy_scale();
  // Magnitudes only, so a mirrored object still gets positive extents.
  const Vec3 s = glm::abs(c.built_scale);
  c.shape_offset = btTransform(btQuaternion::getIdentity(), to_bt(col.center * s));
  auto bad = [&](const char* what) { log_once("the collider on \"" + o.path() + "\" is left out: " + what); };

  if (auto* box = dynamic_cast<BoxCollider*>(&col)) {
    const Vec3 half = glm::abs(box->size) * s * 0.5f;
    if (std::min({half.x, half.y, half.z}) <= 0.0f) return bad("its box has no size");
    c.shape = std::make_unique<btBoxShape>(to_bt(half));
    c.volume = 8.0f * half.x * half.y * half.z;
  } else if (auto* sphere = dynamic_cast<SphereCollider*>(&col)) {
    // A Bullet sphere has a single radius, so an uneven scale uses its largest component.
    const float r = std::abs(sphere->radius) * std::max({s.x, s.y, s.z});
    if (r <= 0.0f) return bad("its sphere has no radius");
    c.shape = std::make_unique<btSphereShape>(r);
    c.volume = 4.0f / 3.0f * kPiF * r * r * r;
  } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&col)) {
    const int axis = axis_of(capsule->direction);
    const float r = std::abs(capsule->radius) * radial_scale(s, axis);
    // Bullet wants the distance between the cap centres, not the full height. Height 2 with radius
    // 0.5 gives 1; height 0.5 clamps to 0, which leaves a plain sphere.
    const float straight = std::max(0.0f, std::abs(capsule->height) * s[axis] - 2.0f * r);
    if (r <= 0.0f) return bad("its capsule has no radius");
    if (axis == 0) {
      c.shape = std::make_unique<btCapsuleShapeX>(r, straight);
    } else if (axis == 1) {
      c.shape = std::make_unique<btCapsuleShape>(r, straight);
    } else {
      c.shape = std::make_unique<btCapsuleShapeZ>(r, straight);
    }
    c.volume = kPiF * r * r * straight + 4.0f / 3.0f * kPiF * r * r * r;
  } else if (auto* cylinder = dynamic_cast<CylinderCollider*>(&col)) {
    const int axis = axis_of(cylinder->direction);
    const float r = std::abs(cylinder->radius) * radial_scale(s, axis);
    const float h = std::abs(cylinder->height) * s[axis];
    if (r <= 0.0f || h <= 0.0f) return bad("its cylinder has no size");
    // Half extents: the radius on both cross axes, half the height along the length. Radius 0.5
    // and height 2 on axis 1 give (0.5, 1, 0.5).
    btVector3 half(r, r, r);
    half[axis] = 0.5f * h;
    if (axis == 0) {
      c.shape = std::make_unique<btCylinderShapeX>(half);
    } else if (axis == 1) {
      c.shape = std::make_unique<btCylinderShape>(half);
    } else {
      c.shape = std::make_unique<btCylinderShapeZ>(half);
    }
    c.volume = kPiF * r * r * h;
  } else if (auto* hull = dynamic_cast<ConvexHullCollider*>(&col)) {
    if (hull->points.size() < 4) return bad("its hull needs at least four points");
    Vec3 lo = hull->points.front() * s;
    Vec3 hi = lo;
    for (Vec3 p : hull->points) {
      lo = glm::min(lo, p * s);
      hi = glm::max(hi, p * s);
    }
    const Vec3 size = hi - lo;
    if (std::min({size.x, size.y, size.z}) <= 1e-6f) return bad("its hull is flat");
    // Centred on its bounds, so that the body treats the middle of the hull
    // as where its mass sits.
    const Vec3 middle = (lo + hi) * 0.5f;
    auto shape = std::make_unique<btConvexHullShape>();
    // Passing false skips the bounds update per point; recalcLocalAabb then does it once for all
    // of them.
    for (Vec3 p : hull->points) shape->addPoint(to_bt(p * s - middle), false);
    shape->recalcLocalAabb();
    shape->optimizeConvexHull();
    shape->setMargin(0.01f);
    c.shape = std::move(shape);
    // Adds back what was subtracted from the points, so the hull stays in place. Points spanning x
    // from 0 to 4 are stored as -2 to 2 with 2 added to the offset.
    c.shape_offset.setOrigin(c.shape_offset.getOrigin() + to_bt(middle));
    // An estimate, half the bounding box, used only as a weight when mass is shared out.
    c.volume = 0.5f * size.x * size.y * size.z;
  } else if (auto* mesh = dynamic_cast<MeshCollider*>(&col)) {
    if (!mesh->mesh || mesh->mesh->indices.size() < 3) return bad("it has no triangles");
    const Mesh& m = *mesh->mesh;
    c.mesh_vertices.reserve(m.vertices.size() * 3);
    for (const Vertex& v : m.vertices) {
      const Vec3 p = v.position * c.built_scale;
      c.mesh_vertices.insert(c.mesh_vertices.end(), {p.x, p.y, p.z});
    }
    // Integer division drops a trailing partial triangle: 8 indices give 2 triangles and 6 are
    // read.
    const std::size_t triangles = m.indices.size() / 3;
    c.mesh_indices.reserve(triangles * 3);
    for (std::size_t i = 0; i < triangles * 3; ++i) {
      const std::uint32_t index = m.indices[i];
      if (index >= m.vertices.size()) return bad("its mesh has an index past its vertices");
      c.mesh_indices.push_back(static_cast<int>(index));
    }
    // Bullet keeps these pointers rather than copying, so both vectors stay in ColliderData and
    // must not be resized while the shape lives. The strides are in bytes.
    c.mesh_arrays = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(triangles), c.mesh_indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(m.vertices.size()), c.mesh_vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    auto shape = std::make_unique<btBvhTriangleMeshShape>(c.mesh_arrays.get(), true);
    c.edge_info = std::make_unique<btTriangleInfoMap>();
    // Records how neighbouring triangles meet, which Bullet's internal-edge helper needs to
    // correct contact normals at shared edges. The shape keeps a pointer to the map.
    btGenerateInternalEdgeInfo(shape.get(), c.edge_info.get());
    c.shape = std::move(shape);
  } else {
    return bad("its shape is unknown");
  }
  c.shape->setUserPointer(&c);
}

void BulletPhysics::compute_mass(BodyData& b, btVector3& inertia) {
  RigidBody& body = *b.body;
  // Bullet treats zero mass as static, so the mass used here stays positive. The unclamped value
  // is what gets stored below, to compare with the component later.
  const btScalar mass = std::max(body.mass, 1e-4f);
  b.built_mass = body.mass;
  b.built_center = body.center_of_mass;
  // From the local poses between each collider and the body, not their
  // world poses: the shape comes out the same wherever the body is when it
  // is built (a swinging hammer, a replay ridden again).
  for (ColliderData* c : b.children) {
    std::tie(c->built_position_in_body, c->built_rotation_in_body) = pose_in_body(c->collider->object(), body.object());
    c->in_body = btTransform(to_bt(c->built_rotation_in_body), to_bt(c->built_position_in_body)) * c->shape_offset;
  }

  // Mass shared out by volume; each shape's centre is its frame's origin.
  float volume = 0.0f;
  for (const ColliderData* c : b.children) volume += c->volume;
  // Volumes 1 and 3 with mass 8 get 2 and 6. When the total volume is zero the mass is split
  // evenly, which avoids dividing by zero.
  auto share = [&](const ColliderData* c) {
    return volume > 0.0f ? mass * c->volume / volume : mass / static_cast<float>(b.children.size());
  };
  btVector3 centre(0, 0, 0);
  // An explicit centre wins over the weighted average. With neither a centre nor children it stays
  // at the object's origin.
  if (body.center_of_mass) {
    centre = to_bt(*body.center_of_mass);
  } else if (!b.children.empty()) {
    for (const ColliderData* c : b.children) centre += c->in_body.getOrigin() * share(c);
    centre /= mass;
  }

  btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
  if (b.children.empty()) {
    // No shape: a ball of half a metre.
    const btScalar i = 0.4f * mass * 0.25f;
    tensor = btMatrix3x3(i, 0, 0, 0, i, 0, 0, 0, i);
  }
  for (const ColliderData* c : b.children) {
    const btScalar m = share(c);
    btVector3 own(0, 0, 0);
    c->shape->calculateLocalInertia(m, own);
    const btMatrix3x3& r = c->in_body.getBasis();
    const btMatrix3x3 local(own.x(), 0, 0, 0, own.y(), 0, 0, 0, own.z());
    // Turns the shape's diagonal inertia from its own axes into the body object's axes, so that
    // the sums share one frame.
    tensor = tensor + r * local * r.transpose();
    // Parallel axes: the shape's mass off the body's centre.
    const btVector3 d = c->in_body.getOrigin() - centre;
    const btScalar d2 = d.length2();
    // Adds m * (d² * identity - d * dᵀ). Mass 3 at offset (0, 2, 0) adds 12 about x and z and
    // nothing about y.
    tensor = tensor + btMatrix3x3(m * (d2 - d.x() * d.x()), -m * d.x() * d.y(), -m * d.x() * d.z(), -m * d.y() * d.x(),
                                  m * (d2 - d.y() * d.y()), -m * d.y() * d.z(), -m * d.z() * d.x(), -m * d.z() * d.y(),
                                  m * (d2 - d.z() * d.z()));
  }
  btMatrix3x3 axes;
  // Works in place: the tensor becomes diagonal and `axes` receives the rotation, so the diagonal
  // must be read after this call.
  tensor.diagonalize(axes, 1e-5f, 32);
  // Bullet reads a zero inertia component as no rotation about that axis, so thin shapes and
  // rounding are kept above a small positive value that scales with mass.
  const btScalar floor = 1e-6f * mass;
  inertia = btVector3(std::max(tensor[0][0], floor), std::max(tensor[1][1], floor), std::max(tensor[2][2], floor));
  b.principal = btTransform(axes, centre);
  b.principal_inverse = b.principal.inverse();
}

}  // namespace engine::bullet
