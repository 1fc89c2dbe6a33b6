// Meshes: triangles with normals and texture coordinates, immutable once
// shared, and the procedural shapes the game is built from. The renderer
// draws them (MeshRenderer, render.h); physics makes triangle-mesh colliders
// of them (MeshCollider, physics.h).
//
// Units: metres; the game's axes (y up, the course along +x).
#pragma once

#include "platform/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Vertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

/// Triangles (three indices each). Immutable once shared.
struct Mesh {
  std::string name;
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;
  Vec3 bounds_min{0.0f};
  Vec3 bounds_max{0.0f};
  std::uint64_t id = 0;  ///< unique per mesh, for the backend's caches

  /// Sets the bounds from the vertices and gives the mesh its id.
  void finish();
};
using MeshRef = std::shared_ptr<const Mesh>;

/// A polygon filled with triangles: its points (the outline's, then any the
/// fill had to add where edges cross or points coincide) and three indices
/// into them for each triangle, counter-clockwise.
struct PolygonFill {
  std::vector<Vec2> points;
  std::vector<std::uint32_t> indices;
};

/// Fills a closed 2D outline (x, y, counter-clockwise, not self-crossing)
/// with triangles that cover exactly its area, in O(n log n) for outlines
/// that run along x (a ground profile's). An outline of fewer than three
/// points has no triangles.
PolygonFill fill_polygon(const std::vector<Vec2>& outline);

/// Procedural meshes, centred on the origin unless said otherwise. UVs run
/// over each face in metres divided by `uv_scale` where given, so textures
/// tile at a steady size.
namespace meshes {
MeshRef box(Vec3 size, float uv_scale = 0.0f);
/// Along the x axis for wheels would be wrong: cylinders stand along y.
MeshRef cylinder(float radius, float height, int segments = 24);
MeshRef sphere(float radius, int segments = 16);
/// Along y; `height` includes the two caps.
MeshRef capsule(float radius, float height, int segments = 16);
/// A ramp: full height at +x, zero at -x, `size` its bounding box.
MeshRef wedge(Vec3 size);
/// A tyre: a torus around the z axis.
MeshRef torus(float radius, float tube, int segments = 32, int sides = 12);
/// A closed 2D outline (x, y, counter-clockwise) extruded from z = -depth/2
/// to +depth/2, with caps.
MeshRef extrude(const std::vector<Vec2>& outline, float depth, float uv_scale = 4.0f);
}  // namespace meshes

}  // namespace engine
