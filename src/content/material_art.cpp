#include "content/material_art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace content::art {
namespace {

using engine::TextureRef;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// --- Painting ------------------------------------------------------------------

// A float canvas that wraps at its edges, so every texture tiles.
struct Canvas {
  int w;
  int h;
  std::vector<Vec4> px;

  Canvas(int width, int height, Vec4 fill = Vec4(0, 0, 0, 1))
      : w(width), h(height), px(static_cast<std::size_t>(width * height), fill) {}
  Vec4& at(int x, int y) {
    x = ((x % w) + w) % w;
    y = ((y % h) + h) % h;
    return px[static_cast<std::size_t>(y * w + x)];
  }
  float u(int x) const { return (static_cast<float>(x) + 0.5f) / static_cast<float>(w); }
  float v(int y) const { return (static_cast<float>(y) + 0.5f) / static_cast<float>(h); }

  TextureRef done(const char* name) const {
    auto t = std::make_shared<engine::Texture>(name, w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) t->set_pixel(x, y, px[static_cast<std::size_t>(y * w + x)]);
    return t;
  }
};

std::uint32_t hash(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}
std::uint32_t hash(std::uint32_t a, std::uint32_t b, std::uint32_t seed) {
  return hash(a * 0x9e3779b1U ^ hash(b * 0x85ebca77U ^ hash(seed + 0x632be5abU)));
}
// A value in [0, 1) for a cell.
float random01(std::uint32_t a, std::uint32_t b, std::uint32_t seed) {
  return static_cast<float>(hash(a, b, seed) >> 8) / static_cast<float>(1u << 24);
}
int wrap(int i, int n) { return ((i % n) + n) % n; }

// Value noise over a lattice of `cx` by `cy` cells that wraps, at (u, v) in
// [0, 1): the texture tiles.
float value_noise(float u, float v, int cx, int cy, std::uint32_t seed) {
  const float x = u * static_cast<float>(cx);
  const float y = v * static_cast<float>(cy);
  const int ix = static_cast<int>(std::floor(x));
  const int iy = static_cast<int>(std::floor(y));
  const float fx = x - static_cast<float>(ix);
  const float fy = y - static_cast<float>(iy);
  const float sx = fx * fx * (3.0f - 2.0f * fx);
  const float sy = fy * fy * (3.0f - 2.0f * fy);
  auto at = [&](int i, int j) {
    return random01(static_cast<std::uint32_t>(wrap(i, cx)), static_cast<std::uint32_t>(wrap(j, cy)), seed);
  };
  const float top = glm::mix(at(ix, iy), at(ix + 1, iy), sx);
  const float bottom = glm::mix(at(ix, iy + 1), at(ix + 1, iy + 1), sx);
  return glm::mix(top, bottom, sy);
}

// Fractal noise: octaves of value noise, each twice as fine, in [0, 1].
float fbm(float u, float v, int cx, int cy, int octaves, std::uint32_t seed) {
  float sum = 0.0f;
  float amplitude = 0.5f;
  float total = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += amplitude * value_noise(u, v, cx << o, cy << o, seed + static_cast<std::uint32_t>(o) * 101u);
    total += amplitude;
    amplitude *= 0.5f;
  }
  return sum / total;
}

// The nearest of one random point per cell (a cellular pattern that wraps):
// the distance to it and to the second nearest, in cells, and its cell's id.
struct Cell {
  float f1 = 9.0f;
  float f2 = 9.0f;
  std::uint32_t id = 0;
  Vec2 offset{0.0f};  // from the point to (u, v), in cells
};
Cell cells(float u, float v, int cx, int cy, std::uint32_t seed) {
  const float x = u * static_cast<float>(cx);
  const float y = v * static_cast<float>(cy);
  const int ix = static_cast<int>(std::floor(x));
  const int iy = static_cast<int>(std::floor(y));
  Cell c;
  for (int j = -1; j <= 1; ++j) {
    for (int i = -1; i <= 1; ++i) {
      const auto a = static_cast<std::uint32_t>(wrap(ix + i, cx));
      const auto b = static_cast<std::uint32_t>(wrap(iy + j, cy));
      const Vec2 point(static_cast<float>(ix + i) + 0.15f + 0.7f * random01(a, b, seed),
                       static_cast<float>(iy + j) + 0.15f + 0.7f * random01(a, b, seed + 7u));
      const Vec2 d = Vec2(x, y) - point;
      const float dist = glm::length(d);
      if (dist < c.f1) {
        c.f2 = c.f1;
        c.f1 = dist;
        c.id = hash(a, b, seed + 13u);
        c.offset = d;
      } else if (dist < c.f2) {
        c.f2 = dist;
      }
    }
  }
  return c;
}

float smooth(float e0, float e1, float x) { return glm::smoothstep(e0, e1, x); }
Vec4 rgb(float r, float g, float b) { return Vec4(r, g, b, 1.0f); }
Vec4 shade(Vec4 c, float f) { return Vec4(glm::clamp(Vec3(c) * f, 0.0f, 1.0f), c.a); }
Vec4 mix(Vec4 a, Vec4 b, float t) { return glm::mix(a, b, glm::clamp(t, 0.0f, 1.0f)); }

// Pebbles: round stones scattered in cells; returns how much of a stone
// covers (u, v) and a shading factor (lit from above).
struct Pebble {
  float cover = 0.0f;
  float light = 1.0f;
  std::uint32_t id = 0;
};
Pebble pebbles(float u, float v, int cx, int cy, float size, float density, std::uint32_t seed) {
  const Cell c = cells(u, v, cx, cy, seed);
  Pebble p;
  if (static_cast<float>(c.id % 1000u) / 1000.0f > density) return p;
  const float r = size * (0.6f + 0.4f * static_cast<float>((c.id >> 10) % 100u) / 100.0f);
  p.cover = 1.0f - smooth(r * 0.8f, r, c.f1);
  // The top of a stone catches the light, its foot sits in shadow.
  p.light = 1.0f - 0.45f * glm::clamp(c.offset.y / r, -1.0f, 1.0f);
  p.id = c.id;
  return p;
}

// --- Riding ground --------------------------------------------------------------

struct Layer {
  float depth;   // metres below the surface where the layer starts
  Vec4 a, b;     // its two colours, mixed by noise
  float stones;  // density of stones in it
};

struct TerrainPalette {
  Vec4 top_a, top_b;      // the riding surface
  Vec4 lip_top, lip_tip;  // the edge, from its top to its fringe
  int fringe;             // 0 blades of grass, 1 crumbs, 2 smooth drift, 3 chunks of rock
  std::array<Layer, 4> layers;
  std::uint32_t seed;
};

const TerrainPalette& palette_of(Terrain t) {
  static const std::array<TerrainPalette, 4> palettes = {{
      // Grass over brown soil, clay and rock.
      {rgb(0.36f, 0.62f, 0.20f),
       rgb(0.50f, 0.74f, 0.26f),
       rgb(0.50f, 0.78f, 0.26f),
       rgb(0.22f, 0.44f, 0.12f),
       0,
       {{{0.0f, rgb(0.26f, 0.17f, 0.10f), rgb(0.34f, 0.22f, 0.12f), 0.10f},
         {0.9f, rgb(0.44f, 0.29f, 0.16f), rgb(0.52f, 0.35f, 0.20f), 0.25f},
         {3.5f, rgb(0.56f, 0.40f, 0.24f), rgb(0.64f, 0.47f, 0.29f), 0.45f},
         {8.0f, rgb(0.42f, 0.38f, 0.34f), rgb(0.52f, 0.47f, 0.41f), 0.30f}}},
       21u},
      // Packed dirt over orange clay and gravel.
      {rgb(0.56f, 0.40f, 0.25f),
       rgb(0.66f, 0.49f, 0.31f),
       rgb(0.70f, 0.52f, 0.33f),
       rgb(0.46f, 0.31f, 0.18f),
       1,
       {{{0.0f, rgb(0.45f, 0.30f, 0.17f), rgb(0.52f, 0.35f, 0.20f), 0.20f},
         {1.2f, rgb(0.62f, 0.38f, 0.20f), rgb(0.70f, 0.45f, 0.25f), 0.35f},
         {4.5f, rgb(0.54f, 0.44f, 0.34f), rgb(0.62f, 0.52f, 0.40f), 0.60f},
         {9.0f, rgb(0.40f, 0.33f, 0.28f), rgb(0.48f, 0.40f, 0.33f), 0.25f}}},
       22u},
      // Pale sand over bands of sandstone.
      {rgb(0.90f, 0.80f, 0.56f),
       rgb(0.96f, 0.88f, 0.66f),
       rgb(0.96f, 0.88f, 0.64f),
       rgb(0.80f, 0.68f, 0.44f),
       2,
       {{{0.0f, rgb(0.86f, 0.74f, 0.50f), rgb(0.92f, 0.80f, 0.56f), 0.05f},
         {1.5f, rgb(0.80f, 0.58f, 0.36f), rgb(0.88f, 0.66f, 0.42f), 0.10f},
         {4.0f, rgb(0.90f, 0.76f, 0.54f), rgb(0.74f, 0.52f, 0.32f), 0.15f},
         {8.5f, rgb(0.62f, 0.44f, 0.30f), rgb(0.70f, 0.52f, 0.36f), 0.20f}}},
       23u},
      // Grey rock, cracked, in strata.
      {rgb(0.52f, 0.51f, 0.48f),
       rgb(0.64f, 0.63f, 0.59f),
       rgb(0.68f, 0.67f, 0.63f),
       rgb(0.44f, 0.43f, 0.41f),
       3,
       {{{0.0f, rgb(0.50f, 0.49f, 0.46f), rgb(0.58f, 0.57f, 0.53f), 0.10f},
         {2.0f, rgb(0.44f, 0.43f, 0.42f), rgb(0.54f, 0.52f, 0.49f), 0.20f},
         {6.0f, rgb(0.40f, 0.38f, 0.37f), rgb(0.50f, 0.47f, 0.44f), 0.20f},
         {10.0f, rgb(0.34f, 0.33f, 0.33f), rgb(0.42f, 0.40f, 0.39f), 0.15f}}},
       24u},
  }};
  return palettes[static_cast<std::size_t>(t)];
}

const char* terrain_name(Terrain t) {
  switch (t) {
    case Terrain::grass: return "grass";
    case Terrain::dirt: return "dirt";
    case Terrain::sand: return "sand";
    case Terrain::rock: return "rock";
  }
  return "ground";
}

}  // namespace

static TextureRef paint_terrain_top(Terrain t) {
  const TerrainPalette& p = palette_of(t);
  Canvas c(256, 256);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      float n = fbm(u, v, 6, 6, 4, p.seed);
      Vec4 col = mix(p.top_a, p.top_b, n * 1.4f - 0.2f);
      const float fine = random01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), p.seed + 3u);
      switch (p.fringe) {
        case 0:  // grass: blades and the odd flower
          col = shade(col, 0.88f + 0.24f * fine);
          if (fine > 0.997f) col = rgb(0.95f, 0.92f, 0.60f);
          break;
        case 1: {  // dirt: tyre tracks along the course
          const float track = 0.5f + 0.5f * std::sin((v * 8.0f + 0.3f * fbm(u, v, 4, 2, 2, p.seed + 5u)) * 6.2832f);
          col = shade(col, 0.86f + 0.12f * track + 0.1f * fine);
          break;
        }
        case 2: {  // sand: wind ripples
          const float ripple = std::sin((u * 22.0f + 2.0f * fbm(u, v, 3, 3, 2, p.seed + 9u)) * 6.2832f);
          col = shade(col, 0.95f + 0.05f * ripple + 0.06f * fine);
          break;
        }
        default: {  // rock: cracks and lichen
          const Cell k = cells(u, v, 6, 6, p.seed + 17u);
          const float crack = k.f2 - k.f1 < 0.05f && fbm(u, v, 8, 8, 2, p.seed + 18u) > 0.45f ? 0.75f : 1.0f;
          col = shade(col, crack * (0.88f + 0.1f * static_cast<float>(k.id % 100u) / 100.0f) + 0.08f * fine);
          if (fbm(u, v, 12, 12, 2, p.seed + 19u) > 0.68f) col = mix(col, rgb(0.62f, 0.66f, 0.40f), 0.5f);
          break;
        }
      }
      c.at(x, y) = col;
    }
  }
  return c.done((std::string("terrain_top_") + terrain_name(t)).c_str());
}

static TextureRef paint_terrain_lip(Terrain t) {
  const TerrainPalette& p = palette_of(t);
  Canvas c(256, 64);
  // Where the fringe ends in each column, as a fraction of the height.
  std::vector<float> edge(static_cast<std::size_t>(c.w), 0.55f);
  for (int x = 0; x < c.w; ++x) {
    const float u = c.u(x);
    float e = 0.55f;
    switch (p.fringe) {
      case 0: {  // blades of grass hanging over the edge, in tufts of uneven length
        e = 0.42f + 0.08f * fbm(u, 0.0f, 16, 1, 2, p.seed + 1u);
        for (int i = 0; i < 110; ++i) {
          const auto k = static_cast<std::uint32_t>(i);
          const float at = random01(k, 1u, p.seed);
          const float width = 0.004f + 0.008f * random01(k, 2u, p.seed);
          const float tuft = fbm(at, 0.0f, 8, 1, 2, p.seed + 4u);  // long blades gather in tufts
          const float length = (0.08f + 0.3f * random01(k, 3u, p.seed)) * (0.4f + 1.2f * tuft);
          float d = std::abs(u - at);
          d = std::min(d, 1.0f - d);
          if (d < width) e = std::max(e, 0.44f + length * std::pow(1.0f - d / width, 0.7f));
        }
        break;
      }
      case 1: e = 0.62f + 0.12f * fbm(u, 0.0f, 24, 1, 3, p.seed + 1u); break;
      case 2: e = 0.52f + 0.16f * fbm(u, 0.0f, 6, 1, 2, p.seed + 1u); break;
      default: {  // chunks of rock of uneven width and depth
        const float at = u * 9.0f + 0.6f * fbm(u, 0.0f, 8, 1, 2, p.seed + 3u);
        const float chunk = random01(static_cast<std::uint32_t>(wrap(static_cast<int>(std::floor(at)), 9)), 5u, p.seed);
        e = 0.5f + 0.3f * chunk * std::sqrt(std::sin(std::fmod(at, 1.0f) * 3.1416f)) +
            0.04f * fbm(u, 0.0f, 32, 1, 2, p.seed + 2u);
        break;
      }
    }
    edge[static_cast<std::size_t>(x)] = std::min(e, 0.98f);
  }
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      const float e = edge[static_cast<std::size_t>(x)];
      const float streak = fbm(u, v, 64, 2, 2, p.seed + 31u);
      Vec4 col = mix(p.lip_top, p.lip_tip, v / e);
      col = shade(col, 0.85f + 0.3f * streak);
      // The very top catches the sun; the fringe's tips fall into shadow.
      if (v < 0.08f) col = shade(col, 1.18f - v);
      col = shade(col, 1.0f - 0.35f * smooth(e - 0.15f, e, v));
      col.a = v < e ? 1.0f : 0.0f;
      c.at(x, y) = col;
    }
  }
  // The last row stays see-through and the first opaque, so filtering that
  // wraps at the texture's edge never shows the other end.
  for (int x = 0; x < c.w; ++x) c.at(x, c.h - 1).a = 0.0f;
  return c.done((std::string("terrain_lip_") + terrain_name(t)).c_str());
}

static TextureRef paint_terrain_earth(Terrain t) {
  const TerrainPalette& p = palette_of(t);
  Canvas c(256, 512);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      const float depth = v * kEarthDepth;
      // The layers' borders wander.
      const float wobble = 0.9f * (fbm(u, 0.5f, 6, 1, 3, p.seed + 41u) - 0.5f);
      std::size_t layer = 0;
      for (std::size_t i = 1; i < p.layers.size(); ++i) {
        if (depth + wobble >= p.layers[i].depth) layer = i;
      }
      const Layer& l = p.layers[layer];
      // Noise stretched along the layers: strata and streaks.
      const float n = fbm(u, v, 8, 48, 4, p.seed + 43u + static_cast<std::uint32_t>(layer));
      Vec4 col = mix(l.a, l.b, n * 1.5f - 0.25f);
      const float grain = random01(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), p.seed + 47u);
      col = shade(col, 0.9f + 0.18f * grain);
      if (p.fringe == 0 && layer <= 1) {
        // Roots under the turf.
        const float root = std::abs(fbm(u, v, 16, 24, 3, p.seed + 53u) - 0.5f);
        if (root < 0.006f && depth < 1.4f) col = shade(col, 0.75f);
      }
      if (p.fringe == 3 || layer == 3) {
        // Rock in slabs, wider than tall, cracked here and there.
        const Cell k = cells(u, v, 5, 36, p.seed + 59u);
        col = shade(col, 0.9f + 0.16f * static_cast<float>(k.id % 100u) / 100.0f);
        if (k.f2 - k.f1 < 0.06f && fbm(u, v, 6, 12, 2, p.seed + 60u) > 0.4f) col = shade(col, 0.7f);
      }
      // Gravel, and now and then a bigger stone, in the layer's own colours.
      const Pebble gravel = pebbles(u, v, 48, 96, 0.35f, l.stones * 0.7f, p.seed + 61u);
      if (gravel.cover > 0.0f) {
        const float tone = 0.8f + 0.35f * static_cast<float>((gravel.id >> 5) % 100u) / 100.0f;
        col = mix(col, shade(mix(l.b, rgb(0.6f, 0.58f, 0.54f), 0.4f), tone * gravel.light), gravel.cover * 0.8f);
      }
      const Pebble stone = pebbles(u, v, 20, 40, 0.4f, l.stones * 0.3f, p.seed + 67u);
      if (stone.cover > 0.0f) {
        const float tone = 0.75f + 0.3f * static_cast<float>((stone.id >> 5) % 100u) / 100.0f;
        col = mix(col, shade(mix(l.a, rgb(0.56f, 0.54f, 0.50f), 0.55f), tone * stone.light), stone.cover);
      }
      // Shadow under the edge, and the deep that swallows the light.
      col = shade(col, 0.72f + 0.28f * smooth(0.0f, 0.6f, depth));
      col = shade(col, 1.0f - 0.88f * smooth(3.5f, 14.5f, depth));
      c.at(x, y) = col;
    }
  }
  return c.done((std::string("terrain_earth_") + terrain_name(t)).c_str());
}

static TextureRef paint_planks() {
  Canvas c(256, 256);
  constexpr int kBoards = 8;
  const int board_h = c.h / kBoards;
  for (int y = 0; y < c.h; ++y) {
    const int board = y / board_h;
    const int in_board = y % board_h;
    const auto b = static_cast<std::uint32_t>(board);
    const float joint = random01(b, 1u, 71u);
    const Vec4 tone = mix(rgb(0.56f, 0.38f, 0.21f), rgb(0.72f, 0.52f, 0.31f), random01(b, 2u, 71u));
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      const float grain = fbm(u, v, 3, 40, 3, 73u + b);
      const float rings = 0.5f + 0.5f * std::sin((v * 90.0f + grain * 9.0f) + u * 3.0f);
      Vec4 col = shade(tone, 0.86f + 0.16f * rings + 0.08f * grain);
      // Gaps between the boards, and the rounded board edges beside them.
      if (in_board < 2) col = shade(col, 0.35f);
      else if (in_board < 4) col = shade(col, 1.08f);
      else if (in_board > board_h - 3) col = shade(col, 0.8f);
      // A butt joint on each board, with two nails either side.
      float du = std::abs(u - joint);
      du = std::min(du, 1.0f - du) * static_cast<float>(c.w);
      if (du < 1.0f) col = shade(col, 0.4f);
      for (float side : {-5.0f, 5.0f}) {
        for (float row : {0.3f, 0.72f}) {
          const Vec2 nail(du - std::abs(side), static_cast<float>(in_board) - row * static_cast<float>(board_h));
          if (glm::length(nail) < 1.6f) col = rgb(0.22f, 0.20f, 0.19f);
        }
      }
      c.at(x, y) = col;
    }
  }
  return c.done("planks");
}

static TextureRef paint_crate_side() {
  Canvas c(128, 128);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      const float grain = fbm(u, v, 3, 24, 3, 81u);
      Vec4 col = shade(rgb(0.70f, 0.51f, 0.29f), 0.88f + 0.2f * grain);
      const int board = y / 32;
      if (y % 32 < 2) col = shade(col, 0.45f);  // gaps between the inner boards
      col = shade(col, 0.94f + 0.08f * random01(static_cast<std::uint32_t>(board), 3u, 83u));
      // The brace from the lower left to the upper right.
      const float brace = std::abs(static_cast<float>(x) - (127.0f - static_cast<float>(y)));
      const bool on_brace = brace < 11.0f;
      if (on_brace) col = shade(rgb(0.60f, 0.42f, 0.23f), 0.9f + 0.2f * grain);
      if (on_brace && brace > 9.0f) col = shade(col, 0.6f);
      // The frame round the side.
      const int edge = std::min({x, y, c.w - 1 - x, c.h - 1 - y});
      if (edge < 14) {
        col = shade(rgb(0.52f, 0.35f, 0.19f), 0.88f + 0.2f * fbm(u, v, 24, 3, 3, 87u));
        if (edge < 1) col = shade(col, 0.5f);
        if (edge > 12) col = shade(col, 0.55f);
      }
      // Nails in the corners of the frame.
      for (float nx : {7.0f, 120.0f}) {
        for (float ny : {7.0f, 120.0f}) {
          if (glm::length(Vec2(static_cast<float>(x) - nx, static_cast<float>(y) - ny)) < 2.2f) {
            col = rgb(0.25f, 0.24f, 0.23f);
          }
        }
      }
      c.at(x, y) = col;
    }
  }
  return c.done("crate_side");
}

static TextureRef paint_steel() {
  Canvas c(256, 256);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      const float brushed = fbm(u, v, 2, 64, 3, 91u);
      const float ridge = 0.5f + 0.5f * std::sin(u * 6.2832f * 16.0f);
      Vec4 col = shade(rgb(0.56f, 0.59f, 0.62f), 0.86f + 0.1f * brushed + 0.1f * ridge);
      // Rust and grime gather in blotches.
      const float rust = fbm(u, v, 5, 5, 4, 93u);
      if (rust > 0.62f) col = mix(col, rgb(0.50f, 0.32f, 0.20f), (rust - 0.62f) * 3.0f);
      // Panel seams every metre, rivets along them.
      const int sx = x % 128;
      const int sy = y % 128;
      if (sx < 2 || sy < 2) col = shade(col, 0.45f);
      if (sx == 2 || sy == 2) col = shade(col, 1.25f);
      for (int k = 0; k < 8; ++k) {
        const float at = 8.0f + 16.0f * static_cast<float>(k);
        const Vec2 along_x(static_cast<float>(sy) - 7.0f, static_cast<float>(sx) - at);
        const Vec2 along_y(static_cast<float>(sx) - 7.0f, static_cast<float>(sy) - at);
        for (const Vec2& d : {along_x, along_y}) {
          const float r = glm::length(d);
          if (r < 2.6f) col = shade(rgb(0.66f, 0.68f, 0.70f), 1.1f - 0.25f * d.y);
        }
      }
      c.at(x, y) = col;
    }
  }
  return c.done("steel");
}

static TextureRef paint_hazard_stripes() {
  Canvas c(128, 128);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      const float s = std::fmod(static_cast<float>(x + y), 64.0f);
      const float yellow = smooth(0.5f, 1.5f, s) * (1.0f - smooth(31.5f, 32.5f, s));
      Vec4 col = mix(rgb(0.10f, 0.10f, 0.10f), rgb(0.96f, 0.76f, 0.10f), yellow);
      // Chipped paint shows the steel under it; dirt darkens the rest.
      const float wear = fbm(u, v, 8, 8, 4, 101u);
      if (wear > 0.7f) col = mix(col, rgb(0.46f, 0.47f, 0.48f), smooth(0.7f, 0.76f, wear));
      col = shade(col, 0.85f + 0.2f * fbm(u, v, 4, 4, 3, 103u));
      c.at(x, y) = col;
    }
  }
  return c.done("hazard_stripes");
}

static TextureRef paint_stone_blocks() {
  Canvas c(256, 256);
  constexpr int kCourses = 4;
  const int course_h = c.h / kCourses;
  for (int y = 0; y < c.h; ++y) {
    const int course = y / course_h;
    const int in_course = y % course_h;
    // Each course cuts the width into blocks of its own.
    std::array<int, 5> cuts{};
    const int shift = static_cast<int>(random01(static_cast<std::uint32_t>(course), 1u, 111u) * 256.0f);
    int at = 0;
    for (std::size_t k = 0; k < cuts.size(); ++k) {
      cuts[k] = at + shift;
      at += 40 +
            static_cast<int>(random01(static_cast<std::uint32_t>(course), static_cast<std::uint32_t>(k), 113u) * 24.0f);
    }
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      // Which block of the course this texel lies in, and how far from its left end.
      int block = 0;
      int from_left = 256;
      for (std::size_t k = 0; k < cuts.size(); ++k) {
        const int d = wrap(x - cuts[k], 256);
        if (d < from_left) {
          from_left = d;
          block = static_cast<int>(k);
        }
      }
      const auto id = static_cast<std::uint32_t>(course * 8 + block);
      Vec4 col = mix(rgb(0.52f, 0.50f, 0.46f), rgb(0.66f, 0.62f, 0.55f), random01(id, 2u, 117u));
      col = shade(col, 0.84f + 0.26f * fbm(u, v, 12, 12, 4, 119u));
      // Chisel-edged blocks: lit from above, shadowed below and at the joints.
      if (in_course < 4) col = shade(col, 1.12f);
      if (in_course > course_h - 6) col = shade(col, 0.8f);
      if (from_left < 3) col = shade(col, 0.84f);
      const bool mortar = in_course >= course_h - 3 || from_left < 2;
      if (mortar) col = shade(rgb(0.64f, 0.61f, 0.55f), 0.8f + 0.2f * fbm(u, v, 32, 32, 2, 121u));
      c.at(x, y) = col;
    }
  }
  return c.done("stone_blocks");
}

static TextureRef paint_drum() {
  Canvas c(256, 128);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      Vec4 col = shade(rgb(0.74f, 0.13f, 0.08f), 0.9f + 0.12f * fbm(u, v, 8, 4, 3, 131u));
      // Rims and two rolling hoops.
      const float vy = v * 128.0f;
      if (vy < 6.0f || vy > 122.0f) col = rgb(0.30f, 0.30f, 0.31f);
      for (float hoop : {42.0f, 86.0f}) {
        const float d = vy - hoop;
        if (std::abs(d) < 3.0f) col = shade(col, d < 0.0f ? 1.3f : 0.6f);
      }
      // A warning sign on either side: a yellow diamond with a black flash.
      for (float centre : {0.25f, 0.75f}) {
        const Vec2 d((u - centre) * 256.0f, vy - 64.0f);
        const float diamond = std::abs(d.x) + std::abs(d.y);
        if (diamond < 19.0f) col = rgb(0.96f, 0.80f, 0.12f);
        if (diamond < 19.0f && diamond > 17.0f) col = rgb(0.1f, 0.1f, 0.1f);
        // The drum's mesh runs v up it, so the sign is painted upside down.
        const bool bar = std::abs(d.x) < 2.5f && d.y > -3.0f && d.y < 10.0f;
        const bool dot = glm::length(d - Vec2(0.0f, -8.0f)) < 2.8f;
        if (bar || dot) col = rgb(0.1f, 0.1f, 0.1f);
      }
      // Scratches through the paint.
      if (random01(static_cast<std::uint32_t>(x / 2), static_cast<std::uint32_t>(y), 137u) > 0.993f) {
        col = rgb(0.62f, 0.60f, 0.58f);
      }
      c.at(x, y) = col;
    }
  }
  return c.done("drum");
}

static TextureRef paint_chequer() {
  Canvas c(128, 64);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const bool white = ((x / 32) + (y / 32)) % 2 == 0;
      const float cloth = 0.92f + 0.08f * std::sin(static_cast<float>(x) * 0.2f + static_cast<float>(y) * 0.05f);
      c.at(x, y) = shade(white ? rgb(0.95f, 0.95f, 0.93f) : rgb(0.08f, 0.08f, 0.09f), cloth);
    }
  }
  return c.done("chequer");
}

static TextureRef paint_tread() {
  Canvas c(256, 32);
  constexpr int kBlocks = 30;
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      // How far round the tube from the outside of the tyre, 0 to 0.5.
      const float across = std::min(v, 1.0f - v);
      const float in_block = std::fmod(u * kBlocks, 1.0f);
      // Blocks stand across the tread's crown, staggered on its shoulders.
      const bool crown = across < 0.12f && in_block < 0.55f;
      const bool shoulder = across >= 0.14f && across < 0.24f && std::fmod(u * kBlocks + 0.5f, 1.0f) < 0.45f;
      Vec4 col = rgb(0.09f, 0.09f, 0.10f);
      if (crown || shoulder) col = rgb(0.17f, 0.17f, 0.18f);
      if ((crown && in_block > 0.45f) || (shoulder && std::fmod(u * kBlocks + 0.5f, 1.0f) > 0.35f)) {
        col = rgb(0.05f, 0.05f, 0.05f);  // the block's trailing edge in shadow
      }
      c.at(x, y) = col;
    }
  }
  return c.done("tread");
}

static TextureRef paint_bark() {
  Canvas c(64, 128);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      const float furrow = fbm(u, v, 8, 3, 3, 141u);
      Vec4 col = shade(rgb(0.40f, 0.29f, 0.19f), 0.7f + 0.5f * furrow);
      if (furrow < 0.36f) col = shade(col, 0.6f);
      c.at(x, y) = col;
    }
  }
  return c.done("bark");
}

static TextureRef paint_leaves() {
  Canvas c(128, 128);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      // Soft clumps of leaves, each a little dome lit from above, with
      // darker depths between them.
      const Cell k = cells(u, v, 14, 14, 151u);
      const float dome = glm::clamp(1.0f - k.f1 * 1.3f, 0.0f, 1.0f);
      const float lit = glm::clamp(0.5f - 0.8f * k.offset.y, 0.0f, 1.0f);
      const float tone = static_cast<float>(k.id % 100u) / 100.0f;
      Vec4 col = mix(rgb(0.18f, 0.36f, 0.12f), rgb(0.36f, 0.60f, 0.22f), 0.35f * tone + 0.45f * dome * lit + 0.2f);
      col = shade(col, 0.8f + 0.25f * fbm(u, v, 16, 16, 3, 153u));
      c.at(x, y) = col;
    }
  }
  return c.done("leaves");
}

static TextureRef paint_weatherboard() {
  Canvas c(128, 128);
  for (int y = 0; y < c.h; ++y) {
    const int in_board = y % 16;
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      float f = 0.9f + 0.1f * fbm(u, v, 2, 16, 3, 161u);
      f *= 0.8f + 0.2f * static_cast<float>(in_board) / 15.0f;  // each board overlaps the one below
      if (in_board == 15) f *= 0.55f;
      c.at(x, y) = shade(rgb(0.92f, 0.90f, 0.86f), f);
    }
  }
  return c.done("weatherboard");
}

static TextureRef paint_roof_tiles() {
  Canvas c(128, 128);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const int row = y / 16;
      const float offset = row % 2 ? 8.0f : 0.0f;
      const float fx = std::fmod(static_cast<float>(x) + offset, 16.0f) - 8.0f;
      const float fy = static_cast<float>(y % 16);
      // Rounded tile bottoms: each tile darkens towards its lower rim.
      const float rim = 16.0f - 3.0f * (1.0f - (fx * fx) / 64.0f);
      float f = 0.75f + 0.25f * (fy / 16.0f);
      if (fy > rim) f *= 0.55f;
      f *= 0.9f + 0.15f * random01(static_cast<std::uint32_t>((x + static_cast<int>(offset)) / 16),
                                   static_cast<std::uint32_t>(row), 171u);
      c.at(x, y) = shade(rgb(0.92f, 0.90f, 0.88f), f);
    }
  }
  return c.done("roof_tiles");
}

static TextureRef paint_crowd() {
  Canvas c(256, 128);
  const std::array<Vec4, 6> shirts = {rgb(0.86f, 0.22f, 0.18f), rgb(0.20f, 0.42f, 0.82f), rgb(0.96f, 0.80f, 0.18f),
                                      rgb(0.92f, 0.92f, 0.90f), rgb(0.22f, 0.62f, 0.30f), rgb(0.96f, 0.50f, 0.12f)};
  const std::array<Vec4, 4> skins = {rgb(0.96f, 0.78f, 0.62f), rgb(0.80f, 0.58f, 0.42f), rgb(0.56f, 0.38f, 0.26f),
                                     rgb(0.90f, 0.70f, 0.54f)};
  for (int y = 0; y < c.h; ++y) {
    const int row = y / 32;
    const int in_row = y % 32;
    for (int x = 0; x < c.w; ++x) {
      // The stand's step, dark, with a lit nosing.
      Vec4 col = in_row > 28 ? rgb(0.55f, 0.56f, 0.58f) : rgb(0.18f, 0.19f, 0.22f);
      const int seat = (x + (row % 2) * 6) / 12;
      const auto id = static_cast<std::uint32_t>(seat * 16 + row);
      if (random01(id, 1u, 181u) < 0.85f) {
        const float cx = static_cast<float>(seat * 12 - (row % 2) * 6) + 6.0f;
        const float dx = static_cast<float>(x) - cx;
        const float bob = 3.0f * random01(id, 2u, 181u);
        const Vec2 head(dx, static_cast<float>(in_row) - 9.0f - bob);
        if (std::abs(dx) < 5.0f && in_row > 14.0f + bob && in_row <= 28) {
          col = shade(shirts[hash(id) % shirts.size()], 0.85f + 0.15f * (1.0f - std::abs(dx) / 5.0f));
        }
        if (glm::length(head) < 3.6f) col = skins[hash(id + 5u) % skins.size()];
      }
      c.at(x, y) = col;
    }
  }
  return c.done("crowd");
}

static TextureRef paint_concrete() {
  Canvas c(256, 256);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      Vec4 col = shade(rgb(0.70f, 0.69f, 0.66f), 0.86f + 0.2f * fbm(u, v, 6, 6, 5, 191u));
      if (fbm(u, v, 3, 6, 3, 193u) > 0.66f) col = shade(col, 0.85f);  // damp stains
      if (y % 128 < 2) col = shade(col, 0.78f);                       // form lines
      for (int k = 0; k < 2; ++k) {
        const Vec2 tie(static_cast<float>(x % 128) - 64.0f, static_cast<float>(y % 128) - 32.0f - 64.0f * k);
        if (glm::length(tie) < 3.0f) col = shade(col, 0.55f);
      }
      c.at(x, y) = col;
    }
  }
  return c.done("concrete");
}

TextureRef fields() {
  // Fields in rows with hedges between, seen from above: laid on the floor
  // the rows run along the course and stack up with distance.
  return hillside(Hillside::fields, rgb(0.40f, 0.60f, 0.26f), rgb(0.52f, 0.68f, 0.32f));
}

static TextureRef paint_hillside(Hillside kind, Vec4 a, Vec4 b) {
  Canvas c(256, 256);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      const float soft = fbm(u, v, 4, 4, 4, 261u);
      Vec4 col = mix(a, b, soft * 1.6f - 0.3f);
      switch (kind) {
        case Hillside::fields: {
          // Long fields across the slope in rows, each its own shade, hedges between.
          const float rowf = v * 7.0f + 0.35f * fbm(u, 0.3f, 8, 1, 2, 263u);
          const int row = static_cast<int>(std::floor(rowf));
          const float in_row = rowf - static_cast<float>(row);
          const auto r = static_cast<std::uint32_t>(wrap(row, 7));
          const float shift = random01(r, 1u, 264u);
          const float fu = std::fmod(u + shift, 1.0f) * 3.0f + 0.2f * fbm(u, v, 4, 4, 2, 266u);
          const auto field = static_cast<std::uint32_t>(wrap(static_cast<int>(std::floor(fu)), 3));
          const float tone = random01(r * 3u + field, 2u, 264u);
          col = shade(col, 0.86f + 0.24f * tone);
          if (tone > 0.82f) col = mix(col, rgb(0.72f, 0.68f, 0.40f), 0.55f);
          const float across = std::fmod(fu, 1.0f);
          if (in_row < 0.08f || across < 0.012f) col = shade(rgb(0.26f, 0.40f, 0.20f), 0.9f + 0.2f * soft);
          break;
        }
        case Hillside::strata: {
          const float band = 0.5f + 0.5f * std::sin((v * 14.0f + 0.8f * fbm(u, v, 6, 2, 3, 265u)) * 6.2832f);
          col = shade(col, 0.8f + 0.3f * band);
          break;
        }
        case Hillside::snowy: {
          const float rock = fbm(u, v, 8, 6, 4, 267u);
          if (rock > 0.6f) col = mix(col, rgb(0.40f, 0.42f, 0.46f), smooth(0.6f, 0.7f, rock));
          break;
        }
        case Hillside::scrub: {
          const Pebble tuft = pebbles(u, v, 24, 24, 0.4f, 0.5f, 269u);
          col = mix(col, rgb(0.42f, 0.46f, 0.26f), tuft.cover * 0.8f);
          break;
        }
      }
      // Bare tops catch the light (fields lie flat, on the floor too).
      if (kind != Hillside::fields) col = shade(col, 1.08f - 0.16f * v);
      c.at(x, y) = col;
    }
  }
  return c.done("hillside");
}

static TextureRef paint_snow() {
  Canvas c(128, 128);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float drift = fbm(c.u(x), c.v(y), 4, 4, 4, 231u);
      c.at(x, y) = mix(rgb(0.78f, 0.84f, 0.94f), rgb(0.98f, 0.99f, 1.0f), drift * 1.6f - 0.2f);
    }
  }
  return c.done("snow");
}

static TextureRef paint_show_ramp(Vec4 paint) {
  const TextureRef boards = planks();
  Canvas c(boards->width, boards->height);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float wood = boards->pixel(x, y).r / 0.65f;
      Vec4 col = shade(paint, 0.55f + 0.5f * std::min(wood, 1.2f));
      // White chevrons pointing along the boards, worn by the tyres.
      const float s = std::fmod(static_cast<float>(x) + std::abs(static_cast<float>(y) - 128.0f) + 256.0f, 128.0f);
      if (s < 18.0f && fbm(c.u(x), c.v(y), 16, 16, 2, 241u) < 0.68f) col = rgb(0.94f, 0.94f, 0.92f);
      c.at(x, y) = col;
    }
  }
  return c.done("show_ramp");
}

static TextureRef paint_ripples() {
  Canvas c(128, 128);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      const float wave = fbm(u, v, 8, 8, 4, 251u);
      const float crest = smooth(0.62f, 0.7f, fbm(u, v, 16, 16, 2, 253u));
      c.at(x, y) =
          mix(mix(rgb(0.30f, 0.55f, 0.70f), rgb(0.62f, 0.82f, 0.92f), wave), rgb(0.95f, 0.98f, 1.0f), crest * 0.6f);
    }
  }
  return c.done("ripples");
}

static TextureRef paint_tinted(const TextureRef& texture, Vec4 tint, const char* name) {
  auto t = std::make_shared<engine::Texture>(name, texture->width, texture->height);
  t->repeat = texture->repeat;
  for (int y = 0; y < t->height; ++y)
    for (int x = 0; x < t->width; ++x) t->set_pixel(x, y, texture->pixel(x, y) * tint);
  return t;
}

static TextureRef paint_mountain_face(Vec4 rock, Vec4 snow) {
  Canvas c(256, 128);
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      const float gullies = fbm(u, v * 0.5f, 24, 3, 4, 201u);
      Vec4 col = shade(rock, 0.8f + 0.35f * gullies);
      // Snow lies on the upper slopes and down the gullies.
      const float line = 0.3f + 0.22f * fbm(u, 0.0f, 16, 1, 3, 203u) + 0.12f * (gullies - 0.5f);
      col = mix(col, snow, smooth(line + 0.04f, line - 0.04f, v));
      c.at(x, y) = col;
    }
  }
  return c.done("mountain_face");
}

static TextureRef paint_cloud() {
  Canvas c(128, 64, Vec4(1, 1, 1, 0));
  for (int y = 0; y < c.h; ++y) {
    for (int x = 0; x < c.w; ++x) {
      const float u = c.u(x), v = c.v(y);
      const Vec2 p((u - 0.5f) * 2.0f, (v - 0.62f) * 2.6f);
      const float puff = 1.0f - glm::length(p * Vec2(1.0f, 1.3f));
      const float billow = fbm(u, v, 6, 3, 3, 211u);
      const float density = puff + 0.45f * (billow - 0.5f) + 0.25f * (1.0f - v);
      // Lit from above: white tops, greyer bellies.
      const float shade_f = 0.82f + 0.18f * (1.0f - v);
      c.at(x, y) = Vec4(Vec3(shade_f), smooth(0.05f, 0.2f, density));
    }
  }
  // Clouds do not repeat: clear the borders so clamping shows nothing.
  for (int x = 0; x < c.w; ++x) c.at(x, 0).a = c.at(x, c.h - 1).a = 0.0f;
  for (int y = 0; y < c.h; ++y) c.at(0, y).a = c.at(c.w - 1, y).a = 0.0f;
  TextureRef t = c.done("cloud");
  t->repeat = false;
  return t;
}

// --- Painted when first needed -------------------------------------------------
//
// Each texture is made with its name and size at once and painted the first
// time its pixels are needed: ahead of that on the renderer's worker while
// the game draws (building the Game scene painted some 40 of them inside
// one frame), never in a headless ride.

namespace {

TextureRef later(std::string name, int width, int height, std::function<TextureRef()> paint) {
  auto t = std::make_shared<engine::Texture>(std::move(name), width, height);
  t->paint_later([paint = std::move(paint)](engine::Texture& into) { into.pixels = paint()->painted(); });
  return t;
}

std::string terrain_texture(const char* part, Terrain t) { return std::string(part) + terrain_name(t); }

}  // namespace

TextureRef terrain_top(Terrain t) {
  return later(terrain_texture("terrain_top_", t), 256, 256, [t] { return paint_terrain_top(t); });
}
TextureRef terrain_lip(Terrain t) {
  return later(terrain_texture("terrain_lip_", t), 256, 64, [t] { return paint_terrain_lip(t); });
}
TextureRef terrain_earth(Terrain t) {
  return later(terrain_texture("terrain_earth_", t), 256, 512, [t] { return paint_terrain_earth(t); });
}
TextureRef planks() { return later("planks", 256, 256, paint_planks); }
TextureRef crate_side() { return later("crate_side", 128, 128, paint_crate_side); }
TextureRef steel() { return later("steel", 256, 256, paint_steel); }
TextureRef hazard_stripes() { return later("hazard_stripes", 128, 128, paint_hazard_stripes); }
TextureRef stone_blocks() { return later("stone_blocks", 256, 256, paint_stone_blocks); }
TextureRef drum() { return later("drum", 256, 128, paint_drum); }
TextureRef chequer() { return later("chequer", 128, 64, paint_chequer); }
TextureRef tread() { return later("tread", 256, 32, paint_tread); }
TextureRef bark() { return later("bark", 64, 128, paint_bark); }
TextureRef leaves() { return later("leaves", 128, 128, paint_leaves); }
TextureRef weatherboard() { return later("weatherboard", 128, 128, paint_weatherboard); }
TextureRef roof_tiles() { return later("roof_tiles", 128, 128, paint_roof_tiles); }
TextureRef crowd() { return later("crowd", 256, 128, paint_crowd); }
TextureRef concrete() { return later("concrete", 256, 256, paint_concrete); }
TextureRef hillside(Hillside kind, Vec4 a, Vec4 b) {
  return later("hillside", 256, 256, [kind, a, b] { return paint_hillside(kind, a, b); });
}
TextureRef snow() { return later("snow", 128, 128, paint_snow); }
TextureRef show_ramp(Vec4 paint) {
  return later("show_ramp", 256, 256, [paint] { return paint_show_ramp(paint); });
}
TextureRef ripples() { return later("ripples", 128, 128, paint_ripples); }
TextureRef tinted(const TextureRef& texture, Vec4 tint, const char* name) {
  TextureRef t = later(name, texture->width, texture->height,
                       [texture, tint, name = std::string(name)] { return paint_tinted(texture, tint, name.c_str()); });
  t->repeat = texture->repeat;
  return t;
}
TextureRef mountain_face(Vec4 rock, Vec4 snow) {
  return later("mountain_face", 256, 128, [rock, snow] { return paint_mountain_face(rock, snow); });
}
TextureRef cloud() {
  TextureRef t = later("cloud", 128, 64, paint_cloud);
  t->repeat = false;
  return t;
}

}  // namespace content::art
