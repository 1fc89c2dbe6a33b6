// Polygon fill with the GLU tessellator: a sweep over the outline that takes
// O(n log n) for the long, x-running outlines of ground profiles, where ear
// clipping took cubic time. It needs no GL context.
#include "platform/mesh.h"

#include <GL/glu.h>

#include <array>
#include <cstdint>
#include <memory>

namespace engine {
namespace {

// What the tessellator's callbacks fill in; each vertex's data is its index
// into `points`.
struct Fill {
  PolygonFill out;
  bool failed = false;
};

void* index_data(std::size_t index) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)); }
std::uint32_t data_index(void* data) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data)); }

void GLAPIENTRY on_vertex(void* vertex, void* fill) {
  static_cast<Fill*>(fill)->out.indices.push_back(data_index(vertex));
}

// The edge flag callback alone makes the tessellator send separate
// triangles (no fans or strips), which is all the caps want.
void GLAPIENTRY on_edge_flag(GLboolean /*flag*/, void* /*fill*/) {}

// Where edges cross or points coincide the tessellator makes a new point.
void GLAPIENTRY on_combine(GLdouble coords[3], void* /*vertices*/[4], GLfloat /*weights*/[4], void** out, void* fill) {
  auto& points = static_cast<Fill*>(fill)->out.points;
  points.emplace_back(static_cast<float>(coords[0]), static_cast<float>(coords[1]));
  *out = index_data(points.size() - 1);
}

void GLAPIENTRY on_error(GLenum /*error*/, void* fill) { static_cast<Fill*>(fill)->failed = true; }

struct TessDeleter {
  void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};

}  // namespace

PolygonFill fill_polygon(const std::vector<Vec2>& outline) {
  Fill fill;
  fill.out.points = outline;
  if (outline.size() < 3) return fill.out;
  const std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
  if (!tess) return fill.out;
  gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&on_vertex));
  gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&on_edge_flag));
  gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&on_combine));
  gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&on_error));
  gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
  // The outline lies in the x-y plane: with the normal given, the sweep
  // runs along x, so a ground profile's slice holds only its top and bottom.
  gluTessNormal(tess.get(), 0.0, 0.0, 1.0);
  // The tessellator reads the coordinates when the polygon ends.
  std::vector<std::array<GLdouble, 3>> coords(outline.size());
  gluTessBeginPolygon(tess.get(), &fill);
  gluTessBeginContour(tess.get());
  for (std::size_t i = 0; i < outline.size(); ++i) {
    coords[i] = {outline[i].x, outline[i].y, 0.0};
    gluTessVertex(tess.get(), coords[i].data(), index_data(i));
  }
  gluTessEndContour(tess.get());
  gluTessEndPolygon(tess.get());
  auto& indices = fill.out.indices;
  if (fill.failed) indices.clear();
  indices.resize(indices.size() - indices.size() % 3);
  // Every triangle counter-clockwise, as the outline is.
  const auto& p = fill.out.points;
  for (std::size_t t = 0; t < indices.size(); t += 3) {
    const Vec2 a = p[indices[t]];
    const Vec2 b = p[indices[t + 1]];
    const Vec2 c = p[indices[t + 2]];
    if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0.0f) std::swap(indices[t + 1], indices[t + 2]);
  }
  return fill.out;
}

}  // namespace engine
