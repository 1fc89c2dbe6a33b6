/*
 * Generates triangle meshes for simple shapes and stamps each with bounds and an id. A local
 * Builder collects vertices and indices, then done() names the mesh, runs Mesh::finish and hands
 * it out as const, so nothing may be added afterwards. Spheres and capsules only compute rings of
 * (radius, y) and leave the surface to lathe; a wedge is an extruded triangle. Round shapes repeat
 * their first column of vertices at the end, so u can reach 1 there instead of jumping back to 0.
 */
#include "platform/mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {
namespace {

// Atomic, so meshes finished on different threads still get distinct ids. Counting from 1 leaves 0
// for a mesh not yet finished.
std::uint64_t next_id() {
  static std::atomic<std::uint64_t> counter{1};
  return counter++;
}

// Builds meshes face by face.
struct Builder {
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();

  std::uint32_t vertex(Vec3 p, Vec3 n, Vec2 uv) {
    mesh->vertices.push_back(Vertex{p, n, uv});
    return static_cast<std::uint32_t>(mesh->vertices.size() - 1);
  }
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    mesh->indices.insert(mesh->indices.end(), {a, b, c});
  }
  // A flat quad a-b-c-d, counter-clockwise seen from outside.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 uv_size) {
    // The normal comes from a, b and c alone: d must lie in their plane, and the three must not be
    // collinear, or normalize divides by zero.
    const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
    const std::uint32_t i0 = vertex(a, n, {0, 0});
    const std::uint32_t i1 = vertex(b, n, {uv_size.x, 0});
    const std::uint32_t i2 = vertex(c, n, {uv_size.x, uv_size.y});
    const std::uint32_t i3 = vertex(d, n, {0, uv_size.y});
    triangle(i0, i1, i2);
    triangle(i0, i2, i3);
  }
  MeshRef done(std::string name) {
    mesh->name = std::move(name);
    mesh->finish();
    return mesh;
  }
};

Vec2 uv_extent(float w, float h, float uv_scale) {
  // With a scale of 2, a 6 by 3 face gets an extent of 3 by 1.5; without a positive scale the
  // texture covers the face once.
  return uv_scale > 0.0f ? Vec2(w / uv_scale, h / uv_scale) : Vec2(1.0f, 1.0f);
}

// Twice the signed area of a 2D polygon (positive: counter-clockwise).
float signed_area(const std::vector<Vec2>& p) {
  float a = 0.0f;
  // j trails i and starts at the last point, which closes the loop. The unit square (0,0), (1,0),
  // (1,1), (0,1) sums to 2.
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
  return a;
}

}  // namespace

// Must run after the last vertex is added, or the bounds miss it. An empty mesh keeps its bounds
// as they were, and a repeated call gives a new id.
void Mesh::finish() {
  if (!vertices.empty()) {
    bounds_min = bounds_max = vertices.front().position;
    for (const Vertex& v : vertices) {
      bounds_min = glm::min(bounds_min, v.position);
      bounds_max = glm::max(bounds_max, v.position);
    }
  }
  id = next_id();
}

namespace meshes {

MeshRef box(Vec3 size, float uv_scale) {
  Builder b;
  const Vec3 h = size * 0.5f;
  // +x, -x, +y, -y, +z, -z faces.
  b.quad({h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {h.x, -h.y, h.z}, uv_extent(size.y, size.z, uv_scale));
  b.quad({-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z}, {-h.x, -h.y, -h.z},
         uv_extent(size.y, size.z, uv_scale));
  b.quad({-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, uv_extent(size.z, size.x, uv_scale));
  b.quad({-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z},
         uv_extent(size.z, size.x, uv_scale));
  b.quad({h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, -h.y, h.z}, uv_extent(size.x, size.y, uv_scale));
  b.quad({-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, -h.y, -h.z},
         uv_extent(size.x, size.y, uv_scale));
  return b.done("box");
}

// Side and caps need separate vertices because their normals differ at the rim. 24 segments give
// 50 side vertices plus 26 per cap, 102 in all, and 48 + 48 = 96 triangles.
MeshRef cylinder(float radius, float height, int segments) {
  Builder b;
  const float h = height * 0.5f;
  for (int i = 0; i <= segments; ++i) {
    const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    const Vec3 n(std::cos(a), 0.0f, std::sin(a));
    const float u = static_cast<float>(i) / static_cast<float>(segments);
    b.vertex(n * radius + Vec3(0, -h, 0), n, {u, 0});
    b.vertex(n * radius + Vec3(0, h, 0), n, {u, 1});
  }
  for (int i = 0; i < segments; ++i) {
    const auto k = static_cast<std::uint32_t>(i * 2);
    b.triangle(k, k + 1, k + 3);
    b.triangle(k, k + 3, k + 2);
  }
  for (int cap = 0; cap < 2; ++cap) {
    const float y = cap ? h : -h;
    const Vec3 n(0, cap ? 1.0f : -1.0f, 0);
    const std::uint32_t centre = b.vertex({0, y, 0}, n, {0.5f, 0.5f});
    const std::uint32_t first = static_cast<std::uint32_t>(b.mesh->vertices.size());
    for (int i = 0; i <= segments; ++i) {
      const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
      b.vertex({std::cos(a) * radius, y, std::sin(a) * radius}, n,
               {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int i = 0; i < segments; ++i) {
      const std::uint32_t p = first + static_cast<std::uint32_t>(i);
      // Growing angles turn from +x towards +z, which is clockwise seen from above, so the top cap
      // swaps its rim vertices to face +y.
      if (cap) {
        b.triangle(centre, p + 1, p);
      } else {
        b.triangle(centre, p, p + 1);
      }
    }
  }
  // The side winds outward already; fix its orientation if needed.
  return b.done("cylinder");
}

namespace {
// A sphere-like surface of revolution around y from rings of (radius, y).
MeshRef lathe(const std::vector<Vec2>& rings, int segments, std::string name) {
  // Rings must run from the lowest y to the highest for the triangles to face outwards, and v
  // needs at least two, as it divides by rings.size() - 1.
  Builder b;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    for (int i = 0; i <= segments; ++i) {
      const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
      const Vec3 p(std::cos(a) * rings[r].x, rings[r].y, std::sin(a) * rings[r].x);
      b.vertex(p, Vec3(0),
               {static_cast<float>(i) / static_cast<float>(segments),
                static_cast<float>(r) / static_cast<float>(rings.size() - 1)});
    }
  }
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t r = 0; r + 1 < rings.size(); ++r) {
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
      const std::uint32_t a = r * stride + i;
      const std::uint32_t c = a + stride;
      b.triangle(a, c + 1, a + 1);
      b.triangle(a, c, c + 1);
    }
  }
  // Smooth normals from the faces around each vertex.
  auto& m = *b.mesh;
  for (std::size_t t = 0; t < m.indices.size(); t += 3) {
    Vertex& v0 = m.vertices[m.indices[t]];
    Vertex& v1 = m.vertices[m.indices[t + 1]];
    Vertex& v2 = m.vertices[m.indices[t + 2]];
    // The cross product's length is twice the triangle's area, so larger faces weigh more in the
    // sum and triangles collapsed at a pole add nothing.
    const Vec3 n = glm::cross(v1.position - v0.position, v2.position - v0.position);
    v0.normal += n;
    v1.normal += n;
    v2.normal += n;
  }
  for (Vertex& v : m.vertices) {
    const float len = glm::length(v.normal);
    // Some pole vertices touch only collapsed triangles and keep a zero normal. They take their
    // direction from the origin instead, so the top of a sphere gets +y.
    v.normal = len > 1e-8f ? v.normal / len : glm::normalize(v.position + Vec3(0, 1e-6f, 0));
  }
  return b.done(std::move(name));
}
}  // namespace

MeshRef sphere(float radius, int segments) {
  std::vector<Vec2> rings;
  const int stacks = std::max(4, segments / 2);
  for (int s = 0; s <= stacks; ++s) {
    const float a = -kPi / 2 + kPi * static_cast<float>(s) / static_cast<float>(stacks);
    rings.emplace_back(std::cos(a) * radius, std::sin(a) * radius);
  }
  // The cosine of a rounded half pi is not exactly 0; forcing it makes all vertices of a pole
  // coincide.
  rings.front().x = rings.back().x = 0.0f;
  return lathe(rings, segments, "sphere");
}

MeshRef capsule(float radius, float height, int segments) {
  // Half the straight part: radius 0.5 and height 2 give 0.5. A height below twice the radius
  // gives 0, which leaves a sphere.
  const float half = std::max(0.0f, height * 0.5f - radius);
  std::vector<Vec2> rings;
  const int stacks = std::max(2, segments / 4);
  for (int s = 0; s <= stacks; ++s) {
    const float a = -kPi / 2 + (kPi / 2) * static_cast<float>(s) / static_cast<float>(stacks);
    rings.emplace_back(std::cos(a) * radius, std::sin(a) * radius - half);
  }
  // Repeats the equator ring, shifted up; the band lathe puts between the two equal rings is the
  // straight wall.
  for (int s = 0; s <= stacks; ++s) {
    const float a = (kPi / 2) * static_cast<float>(s) / static_cast<float>(stacks);
    rings.emplace_back(std::cos(a) * radius, std::sin(a) * radius + half);
  }
  rings.front().x = rings.back().x = 0.0f;
  return lathe(rings, segments, "capsule");
}

MeshRef wedge(Vec3 size) {
  // Outline in x-y: bottom left, bottom right, top right.
  const Vec3 h = size * 0.5f;
  return extrude({{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}}, size.z, 0.0f);
}

// u runs round the ring in the x-y plane and v round the tube. The defaults give 33 * 13 = 429
// vertices and 768 triangles.
MeshRef torus(float radius, float tube, int segments, int sides) {
  Builder b;
  for (int i = 0; i <= segments; ++i) {
    const float u = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    const Vec3 centre(std::cos(u) * radius, std::sin(u) * radius, 0.0f);
    for (int j = 0; j <= sides; ++j) {
      const float v = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(sides);
      const Vec3 n(std::cos(u) * std::cos(v), std::sin(u) * std::cos(v), std::sin(v));
      b.vertex(
          centre + n * tube, n,
          {static_cast<float>(i) / static_cast<float>(segments), static_cast<float>(j) / static_cast<float>(sides)});
    }
  }
  const auto stride = static_cast<std::uint32_t>(sides + 1);
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(sides); ++j) {
      const std::uint32_t a = i * stride + j;
      const std::uint32_t c = a + stride;
      b.triangle(a, c, c + 1);
      b.triangle(a, c + 1, a + 1);
    }
  }
  return b.done("torus");
}

MeshRef extrude(const std::vector<Vec2>& outline_in, float depth, float uv_scale) {
  Builder b;
  std::vector<Vec2> outline = outline_in;
  // Too few points still give a finished mesh with an id, but without triangles.
  if (outline.size() < 3) return b.done("extrude");
  // The fill and the wall normals both rely on counter-clockwise order, so a clockwise outline is
  // reversed.
  if (signed_area(outline) < 0.0f) std::reverse(outline.begin(), outline.end());
  const float h = depth * 0.5f;
  auto uv = [&](Vec2 p) { return uv_scale > 0.0f ? p / uv_scale : p; };
  // Front cap (+z) and back cap (-z).
  const PolygonFill fill = fill_polygon(outline);
  const std::vector<std::uint32_t>& tris = fill.indices;
  for (int side = 0; side < 2; ++side) {
    const float z = side ? -h : h;
    const Vec3 n(0, 0, side ? -1.0f : 1.0f);
    const auto first = static_cast<std::uint32_t>(b.mesh->vertices.size());
    // The fill may add points of its own, so tris indexes fill.points and not the outline.
    for (Vec2 p : fill.points) b.vertex({p.x, p.y, z}, n, uv(p));
    for (std::size_t t = 0; t < tris.size(); t += 3) {
      if (side) {
        b.triangle(first + tris[t], first + tris[t + 2], first + tris[t + 1]);
      } else {
        b.triangle(first + tris[t], first + tris[t + 1], first + tris[t + 2]);
      }
    }
  }
  // The walls, one flat quad per edge; u runs along the outline.
  float run = 0.0f;
  for (std::size_t i = 0; i < outline.size(); ++i) {
    const Vec2 a = outline[i];
    const Vec2 c = outline[(i + 1) % outline.size()];
    const float len = glm::length(c - a);
    // A repeated point gives an edge with no direction to normalize.
    if (len < 1e-6f) continue;
    // The edge turned a quarter clockwise points outwards: a bottom edge running along +x gives
    // (0, -1).
    const Vec3 n = glm::normalize(Vec3(c.y - a.y, a.x - c.x, 0.0f));
    // With a scale of 4, walls of 6 and then 2 metres take u from 0 to 1.5 and on to 2, so the
    // texture continues round the corner.
    const float u0 = uv_scale > 0 ? run / uv_scale : 0.0f;
    const float u1 = uv_scale > 0 ? (run + len) / uv_scale : 1.0f;
    const float vz = uv_scale > 0 ? depth / uv_scale : 1.0f;
    const std::uint32_t i0 = b.vertex({a.x, a.y, h}, n, {u0, 0});
    const std::uint32_t i1 = b.vertex({a.x, a.y, -h}, n, {u0, vz});
    const std::uint32_t i2 = b.vertex({c.x, c.y, -h}, n, {u1, vz});
    const std::uint32_t i3 = b.vertex({c.x, c.y, h}, n, {u1, 0});
    b.triangle(i0, i1, i2);
    b.triangle(i0, i2, i3);
    run += len;
  }
  return b.done("extrude");
}

}  // namespace meshes

}  // namespace engine
