// Checks that a polygon fill covers its outline exactly: the triangles are
// counter-clockwise, lie inside the outline and add up to its area.
#pragma once

#include "platform/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace testing_support {

inline float outline_area(const std::vector<engine::Vec2>& p) {
  double a = 0.0;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    a += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
  return static_cast<float>(0.5 * a);
}

// Even-odd crossing test.
inline bool inside_outline(engine::Vec2 q, const std::vector<engine::Vec2>& p) {
  bool in = false;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    if ((p[i].y > q.y) != (p[j].y > q.y) && q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
      in = !in;
  }
  return in;
}

inline void expect_fill_covers(const std::vector<engine::Vec2>& outline, const engine::PolygonFill& fill) {
  ASSERT_EQ(fill.indices.size() % 3, 0u);
  ASSERT_FALSE(fill.indices.empty());
  double covered = 0.0;
  std::size_t outside = 0;
  for (std::size_t t = 0; t < fill.indices.size(); t += 3) {
    const engine::Vec2 a = fill.points.at(fill.indices[t]);
    const engine::Vec2 b = fill.points.at(fill.indices[t + 1]);
    const engine::Vec2 c = fill.points.at(fill.indices[t + 2]);
    const double twice = double(b.x - a.x) * (c.y - a.y) - double(b.y - a.y) * (c.x - a.x);
    EXPECT_GE(twice, 0.0) << "triangle " << t / 3 << " winds clockwise";
    covered += 0.5 * twice;
    // A sliver between three points of one straight stretch has its
    // centre on the outline itself; only triangles with an inside count.
    if (twice > 1e-3 && !inside_outline((a + b + c) / 3.0f, outline)) ++outside;
  }
  EXPECT_EQ(outside, 0u) << "triangles outside the outline";
  const double area = outline_area(outline);
  EXPECT_NEAR(covered, area, 1e-4 * std::abs(area) + 1e-4);
}

}  // namespace testing_support
