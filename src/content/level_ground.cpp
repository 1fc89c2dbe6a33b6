#include "content/level_format.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace content {
namespace {

// How finely one corner is rounded: the steps of its curve (a point more
// than steps), or 0 for a corner too slight to round, which keeps its point.
int corner_steps(engine::Vec2 a, engine::Vec2 p, engine::Vec2 b) {
  const engine::Vec2 in = p - a;
  const engine::Vec2 across = b - p;
  const float turn = std::acos(std::clamp(glm::dot(in / glm::length(in), across / glm::length(across)), -1.0f, 1.0f));
  if (turn < 0.5f * engine::kDegToRad) return 0;
  return std::clamp(static_cast<int>(std::ceil(turn / (4.0f * engine::kDegToRad))), 2, 24);
}

// Rounds one corner with a quadratic curve of `steps` steps between its two
// tangent points, which never take more than half of a segment, so the
// curves of two neighbouring corners meet at most in the middle.
void round_corner(engine::Vec2 a, engine::Vec2 p, engine::Vec2 b, float radius, int steps,
                  std::vector<engine::Vec2>& out) {
  if (steps == 0) {
    out.push_back(p);
    return;
  }
  const engine::Vec2 in = p - a;
  const engine::Vec2 across = b - p;
  const float l1 = glm::length(in);
  const float l2 = glm::length(across);
  const float turn = std::acos(std::clamp(glm::dot(in / l1, across / l2), -1.0f, 1.0f));
  const float t = std::min({radius * std::tan(turn * 0.5f), 0.5f * l1, 0.5f * l2});
  const engine::Vec2 q1 = p - in / l1 * t;
  const engine::Vec2 q2 = p + across / l2 * t;
  for (int k = 0; k <= steps; ++k) {
    const float s = static_cast<float>(k) / static_cast<float>(steps);
    out.push_back((1 - s) * (1 - s) * q1 + 2 * (1 - s) * s * p + s * s * q2);
  }
}

}  // namespace

std::vector<engine::Vec2> ground_surface(const std::vector<engine::Vec2>& points, float round) {
  std::vector<engine::Vec2> top;
  if (points.empty()) return top;
  // Each corner's steps; a profile of many sharp corners would round into
  // tens of thousands of points (slow to fill and to collide with), so past
  // kMaxGroundSurfacePoints every curve is made coarser alike, to no fewer
  // than one step (a chamfer), which the cap leaves room for.
  std::vector<int> steps(points.size(), 0);
  std::size_t total = 2;  // the two ends
  for (std::size_t i = 1; i + 1 < points.size(); ++i) {
    if (round > 0.0f) steps[i] = corner_steps(points[i - 1], points[i], points[i + 1]);
    total += static_cast<std::size_t>(steps[i]) + 1;
  }
  if (total > kMaxGroundSurfacePoints) {
    const double scale = static_cast<double>(kMaxGroundSurfacePoints) / static_cast<double>(total);
    for (int& n : steps) {
      if (n > 0) n = std::max(1, static_cast<int>(std::floor((n + 1) * scale)) - 1);
    }
  }
  top.reserve(total);
  top.push_back(points.front());
  for (std::size_t i = 1; i + 1 < points.size(); ++i)
    round_corner(points[i - 1], points[i], points[i + 1], round, steps[i], top);
  if (points.size() > 1) top.push_back(points.back());
  // Two curves that meet in the middle of a segment share a point (the
  // one further right is kept).
  std::vector<engine::Vec2> surface;
  surface.reserve(top.size());
  for (auto it = top.rbegin(); it != top.rend(); ++it) {
    if (!surface.empty() && std::abs(it->x - surface.back().x) < 1e-4f) continue;
    surface.push_back(*it);
  }
  std::reverse(surface.begin(), surface.end());
  return surface;
}

std::vector<engine::Vec2> ground_outline(const std::vector<engine::Vec2>& points, float bottom, float round) {
  const std::vector<engine::Vec2> surface = ground_surface(points, round);
  // The base has a point under every point of the surface, so that the
  // faces fill the profile in narrow upright strips: with the base's two
  // corners alone they would fan out from them in triangles as long as the
  // profile, whose bounds overlap nearly all others, and the collider's
  // smoothing of the joints between triangles, which looks at the
  // triangles each one's bounds overlap, would take time with the square of
  // the points.
  std::vector<engine::Vec2> outline;
  outline.reserve(2 * surface.size());
  for (engine::Vec2 p : surface) outline.emplace_back(p.x, bottom);
  outline.insert(outline.end(), surface.rbegin(), surface.rend());
  return outline;
}

}  // namespace content
