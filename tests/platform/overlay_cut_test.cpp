// Large overlay images lose their see-through cells: every pixel that could
// change is still drawn, once, with the texture coordinates it had, and
// quads that cannot be cut exactly are kept whole.
#include "platform/gl/frame_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace {

using engine::OverlayQuad;
using engine::Vec2;
using engine::Vec4;
namespace gl = engine::gl;

// A 64x64 image clear but for a disc in the middle and a dot in one corner.
engine::TextureRef disc_and_dot() {
  auto t = std::make_shared<engine::Texture>("disc", 64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const float dx = static_cast<float>(x) - 31.5f, dy = static_cast<float>(y) - 31.5f;
      const bool seen = dx * dx + dy * dy < 12.0f * 12.0f || (x == 60 && y == 2);
      t->set_pixel(x, y, Vec4(1.0f, 1.0f, 1.0f, seen ? 1.0f : 0.0f));
    }
  }
  return t;
}

OverlayQuad quad(const engine::TextureRef& t, Vec2 min, Vec2 max, Vec2 uv_min = {0, 0}, Vec2 uv_max = {1, 1}) {
  OverlayQuad q;
  q.min = min;
  q.max = max;
  q.uv_min = uv_min;
  q.uv_max = uv_max;
  q.texture = t;
  return q;
}

TEST(OverlayCut, DrawsEveryPixelThatCanChangeOnceWithItsTextureCoordinates) {
  const engine::TextureRef t = disc_and_dot();
  const gl::ClearCells cells = gl::find_clear_cells(t);
  ASSERT_GT(cells.columns, 0);
  const OverlayQuad whole = quad(t, {100.0f, 50.0f}, {356.0f, 306.0f});
  std::vector<OverlayQuad> parts;
  gl::cut_clear_cells(whole, cells, parts);
  float area = 0.0f;
  for (const OverlayQuad& p : parts) {
    area += (p.max.x - p.min.x) * (p.max.y - p.min.y);
    // Coordinates follow the whole quad's mapping at both corners.
    for (const auto& [pos, uv] : {std::pair{p.min, p.uv_min}, std::pair{p.max, p.uv_max}}) {
      EXPECT_NEAR((pos.x - whole.min.x) / 256.0f, uv.x, 1e-5f);
      EXPECT_NEAR((pos.y - whole.min.y) / 256.0f, uv.y, 1e-5f);
    }
  }
  EXPECT_LT(area, 0.5f * 256.0f * 256.0f) << "the clear cells are left out";
  // Every pixel centre near a texel with alpha (four texels of margin, as
  // filtering and mipmaps reach) is covered by exactly one part.
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const Vec2 centre(whole.min.x + static_cast<float>(x) + 0.5f, whole.min.y + static_cast<float>(y) + 0.5f);
      int covering = 0;
      for (const OverlayQuad& p : parts) {
        covering += centre.x >= p.min.x && centre.x < p.max.x && centre.y >= p.min.y && centre.y < p.max.y;
      }
      ASSERT_LE(covering, 1) << "pixel " << x << "," << y << " drawn twice";
      const int tx = x / 4, ty = y / 4;
      bool near_seen = false;
      for (int j = std::max(0, ty - 4); j <= std::min(63, ty + 4); ++j) {
        for (int i = std::max(0, tx - 4); i <= std::min(63, tx + 4); ++i) near_seen |= t->pixel(i, j).a > 0.0f;
      }
      if (near_seen) { ASSERT_EQ(covering, 1) << "pixel " << x << "," << y << " lost"; }
    }
  }
}

TEST(OverlayCut, KeepsWholeWhatCannotBeCutExactlyAndDropsWhatIsInvisible) {
  const engine::TextureRef t = disc_and_dot();
  const gl::ClearCells cells = gl::find_clear_cells(t);
  struct Case {
    const char* what;
    OverlayQuad q;
  };
  OverlayQuad faded = quad(t, {0, 0}, {256, 256});
  faded.color.a = 0.0f;
  const Case kept[] = {
      {"small", quad(t, {0, 0}, {40, 40})},
      {"shrunk to under half size", quad(t, {0, 0}, {100, 20})},
      {"mirrored", quad(t, {0, 0}, {256, 256}, {1, 0}, {0, 1})},
      {"repeated", quad(t, {0, 0}, {256, 256}, {0, 0}, {2, 2})},
  };
  for (const Case& c : kept) {
    std::vector<OverlayQuad> parts;
    gl::cut_clear_cells(c.q, cells, parts);
    ASSERT_EQ(parts.size(), 1u) << c.what;
    EXPECT_EQ(parts[0].min, c.q.min) << c.what;
    EXPECT_EQ(parts[0].max, c.q.max) << c.what;
  }
  std::vector<OverlayQuad> parts;
  gl::cut_clear_cells(faded, cells, parts);
  EXPECT_TRUE(parts.empty()) << "a quad of alpha 0 changes no pixel";
  // An image without clear cells, or too small to grid, is drawn whole.
  auto solid = std::make_shared<engine::Texture>("solid", 16, 16);
  EXPECT_EQ(gl::find_clear_cells(solid).columns, 0);
}

}  // namespace
