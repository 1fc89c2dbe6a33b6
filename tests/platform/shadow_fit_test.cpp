// The shadow map's box around the camera's view: it covers the view and
// moves in whole texels, so shadow edges stand still while the camera glides.
#include "platform/gl/frame_builder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Vec3;
using engine::Vec4;

void slice(Vec3 offset, Vec3 (&corners)[8]) {
  for (int i = 0; i < 8; ++i) {
    const float depth = (i & 4) ? 40.0f : 0.3f;
    const float spread = depth * 0.5f;
    corners[i] = offset + Vec3((i & 1) ? spread : -spread, (i & 2) ? spread * 0.6f : -spread * 0.6f, depth);
  }
}

TEST(ShadowBox, CoversTheViewAndMovesInWholeTexels) {
  constexpr int kResolution = 1024;
  const Vec3 towards_sun = glm::normalize(Vec3(0.3f, 0.8f, -0.5f));
  const Vec3 probe(3.3f, 0.7f, 12.1f);
  Vec3 corners[8];
  slice(Vec3(0.0f), corners);
  const engine::Mat4 first = engine::gl::fit_shadow_box(corners, towards_sun, 60.0f, kResolution);
  const Vec4 p0 = first * Vec4(probe, 1.0f);
  for (float x : {0.013f, 0.37f, 5.55f, 101.9f}) {
    slice(Vec3(x, 0.1f * x, 0.0f), corners);
    const engine::Mat4 m = engine::gl::fit_shadow_box(corners, towards_sun, 60.0f, kResolution);
    for (const Vec3& c : corners) {
      const Vec4 p = m * Vec4(c, 1.0f);
      EXPECT_LE(std::abs(p.x), 1.0f);
      EXPECT_LE(std::abs(p.y), 1.0f);
      EXPECT_GE(p.z, -1.0f);
      EXPECT_LE(p.z, 1.0f);
    }
    // The same world point sits at the same place within its texel.
    const Vec4 p = m * Vec4(probe, 1.0f);
    for (int axis = 0; axis < 2; ++axis) {
      const double texels = static_cast<double>(p[axis] - p0[axis]) * kResolution * 0.5;
      EXPECT_NEAR(texels, std::round(texels), 0.02) << "camera moved by " << x << ", axis " << axis;
    }
  }
}

}  // namespace
