/*
 * Draws the interface's textures in code, pixel by pixel. Most shapes are distance functions,
 * joined by unite and subtract and turned into alpha by coverage. Icons go through paint, which
 * lets each shape be written in a fixed 128-unit square whatever the texture's size, and which
 * puts off the work by paint_later, as spinner does too. The other textures are filled before
 * their function returns. Throughout, y grows downwards, which decides the sense of every angle
 * and arrow here.
 */
#include "content/ui_art.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace content::art {
namespace {

using engine::Vec2;
using engine::Vec4;

// Shapes are signed distance functions in pixels (negative inside); a
// one-pixel smooth edge gives clean anti-aliasing at any size.
using Sdf = std::function<float(Vec2)>;

// Expects a distance in pixels: -0.5 or less gives 1, the outline itself 0.5, and 0.5 or more
// gives 0. A caller working in other units has to convert first.
float coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

float sd_circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

// The half size includes the rounding: the box is shrunk by `round` and the distance then reduced
// by the same amount. With half (11, 36) and round 4, the point 11 to the right of the centre
// gives d = (4, -32), so 4 + 0 - 4 = 0, right on the edge.
float sd_box(Vec2 p, Vec2 c, Vec2 half, float round = 0.0f) {
  const Vec2 d = glm::abs(p - c) - half + Vec2(round);
  return glm::length(glm::max(d, Vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f) - round;
}

float sd_segment(Vec2 p, Vec2 a, Vec2 b, float thickness) {
  const Vec2 pa = p - a;
  const Vec2 ba = b - a;
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - thickness;
}

float sd_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  // Distance to a triangle (Inigo Quilez's formulation).
  const Vec2 e0 = b - a, e1 = c - b, e2 = a - c;
  const Vec2 v0 = p - a, v1 = p - b, v2 = p - c;
  const Vec2 pq0 = v0 - e0 * std::clamp(glm::dot(v0, e0) / glm::dot(e0, e0), 0.0f, 1.0f);
  const Vec2 pq1 = v1 - e1 * std::clamp(glm::dot(v1, e1) / glm::dot(e1, e1), 0.0f, 1.0f);
  const Vec2 pq2 = v2 - e2 * std::clamp(glm::dot(v2, e2) / glm::dot(e2, e2), 0.0f, 1.0f);
  // The sign of the winding, so the corners may be given in either order.
  const float s = (e0.x * e2.y - e0.y * e2.x) > 0 ? 1.0f : -1.0f;
  // x collects the smallest squared distance to an edge, y the smallest of the three side tests. y
  // is positive only when the point is on the inner side of all three edges, and the result is
  // then negative.
  const Vec2 d = glm::min(glm::min(Vec2(glm::dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                                   Vec2(glm::dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                          Vec2(glm::dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
  return -std::sqrt(d.x) * (d.y > 0 ? 1.0f : -1.0f);
}

// An arc of a ring: centre, radius, thickness, from angle a0 to a1 (radians,
// y down so positive angles turn clockwise on screen).
float sd_arc(Vec2 p, Vec2 c, float r, float thickness, float a0, float a1) {
  const Vec2 d = p - c;
  // atan2 gives -pi..pi, which may lie a turn away from the arc's own range. For an arc from pi to
  // 2 pi, a point straight above the centre comes out as -pi/2 and is moved to 3 pi/2, inside the
  // arc.
  float angle = std::atan2(d.y, d.x);
  // Bring the angle into [a0, a0 + 2 pi).
  while (angle < a0) angle += 2.0f * engine::kPi;
  while (angle >= a0 + 2.0f * engine::kPi) angle -= 2.0f * engine::kPi;
  if (angle <= a1) return std::abs(glm::length(d) - r) - thickness;
  // Beyond the arc's span the nearest part is one of its two ends, which gives them round caps.
  const Vec2 e0 = c + Vec2(std::cos(a0), std::sin(a0)) * r;
  const Vec2 e1 = c + Vec2(std::cos(a1), std::sin(a1)) * r;
  return std::min(glm::length(p - e0), glm::length(p - e1)) - thickness;
}

float unite(float a, float b) { return std::min(a, b); }
// Inside the result means inside a and outside b, so the order of the arguments matters, unlike in
// unite.
float subtract(float a, float b) { return std::max(a, -b); }

engine::TextureRef paint(const char* name, int size, const Sdf& shape) {
  auto t = std::make_shared<engine::Texture>(name, size, size);
  t->repeat = false;
  // Painted when first drawn (never, headless).
  t->paint_later([shape, size](engine::Texture& t) {
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // Sample at the pixel centre, in a 0..128 design space.
        const float scale = 128.0f / static_cast<float>(size);
        const Vec2 p((static_cast<float>(x) + 0.5f) * scale, (static_cast<float>(y) + 0.5f) * scale);
        // Dividing by scale turns design units back into pixels, which keeps the soft edge one
        // pixel wide at any size. At size 64 the scale is 2, so a point 1 unit outside is half a
        // pixel away and gets alpha 0.
        const float a = coverage(shape(p) / scale);
        t.set_pixel(x, y, Vec4(1.0f, 1.0f, 1.0f, a));
      }
    }
  });
  return t;
}

// A chevron ">" centred on `c`, pointing along +x (or -x with dir = -1).
float chevron(Vec2 p, Vec2 c, float w, float h, float thickness, float dir) {
  // w and h measure the centre lines, and the stroke adds `thickness` all round. Centre (50, 64)
  // with w 30, h 56 and dir 1 puts the tip at (65, 64) and the ends at (35, 36) and (35, 92).
  const Vec2 tip = c + Vec2(w * 0.5f * dir, 0.0f);
  const Vec2 top = c + Vec2(-w * 0.5f * dir, -h * 0.5f);
  const Vec2 bottom = c + Vec2(-w * 0.5f * dir, h * 0.5f);
  return unite(sd_segment(p, top, tip, thickness), sd_segment(p, bottom, tip, thickness));
}

// A curved arrow over the top of a circle, its head at the clockwise end or
// the counter-clockwise end (y down: growing angles turn clockwise on screen).
float curved_arrow(Vec2 p, bool clockwise) {
  const Vec2 c(64, 70);
  const float r = 34.0f;
  const float a_start = -2.6f;
  const float a_end = 0.55f;
  const float arc = sd_arc(p, c, r, 7.0f, a_start, a_end);
  const float at_angle = clockwise ? a_end : a_start;
  const Vec2 at = c + Vec2(std::cos(at_angle), std::sin(at_angle)) * r;
  // The direction of travel along the circle at the chosen end: the tangent towards growing angles
  // for clockwise, its opposite otherwise.
  const Vec2 ahead =
      clockwise ? Vec2(-std::sin(at_angle), std::cos(at_angle)) : Vec2(std::sin(at_angle), -std::cos(at_angle));
  const Vec2 side(-ahead.y, ahead.x);
  // The head reaches 22 units past the arc's end, and its base is 34 wide against a stroke of 14,
  // so it stands out on both sides.
  return unite(arc, sd_triangle(p, at + ahead * 22.0f, at + side * 17.0f, at - side * 17.0f));
}

}  // namespace

engine::TextureRef rounded_rect(int size, float radius, float border) {
  auto t = std::make_shared<engine::Texture>("rounded_rect", size, size);
  t->repeat = false;
  const float half = static_cast<float>(size) * 0.5f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      // The box stops one pixel short of the texture's edge, which leaves room for the soft
      // outline to fade out.
      const float d = sd_box(p, Vec2(half), Vec2(half - 1.0f), radius);
      float a = coverage(d);
      float shade = 1.0f;
      if (border > 0.0f) {
        // A lighter rim, `border` pixels wide.
        const float rim = coverage(-(d + border));
        shade = 0.82f + 0.18f * (1.0f - rim);
      }
      t->set_pixel(x, y, Vec4(shade, shade, shade, a));
    }
  }
  return t;
}

engine::TextureRef ride_disc(Vec4 fill, Vec4 rim, int size) {
  auto t = std::make_shared<engine::Texture>("ride_disc", size, size);
  t->repeat = false;
  const float s = static_cast<float>(size);
  const float r = s * 0.5f - 1.0f;
  // At least two pixels, so the rim stays visible on small discs: size 40 would otherwise get 1.4,
  // while size 256 gets about 9.
  const float rim_width = std::max(2.0f, s * 0.035f);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      const float d = sd_circle(p, Vec2(s * 0.5f), r);
      // Lighter towards the top, as if lit from above.
      Vec4 c = fill;
      c = Vec4(glm::mix(engine::Vec3(c), engine::Vec3(1.0f), 0.10f * (1.0f - p.y / s)), c.a);
      // The mix includes alpha, so the rim can be more or less opaque than the fill.
      c = glm::mix(c, rim, coverage(-(d + rim_width)));
      // Multiplied rather than assigned, to keep the translucency that fill and rim bring with
      // them.
      c.a *= coverage(d);
      t->set_pixel(x, y, c);
    }
  }
  return t;
}

engine::TextureRef icon(Icon kind, int size) {
  switch (kind) {
    case Icon::accelerate:
      return paint("icon_accelerate", size, [](Vec2 p) {
        return unite(chevron(p, Vec2(50, 64), 30, 56, 8, 1), chevron(p, Vec2(80, 64), 30, 56, 8, 1));
      });
    case Icon::brake:
      return paint("icon_brake", size, [](Vec2 p) {
        return unite(chevron(p, Vec2(78, 64), 30, 56, 8, -1), chevron(p, Vec2(48, 64), 30, 56, 8, -1));
      });
    case Icon::lean_back: return paint("icon_lean_back", size, [](Vec2 p) { return curved_arrow(p, false); });
    case Icon::lean_forward: return paint("icon_lean_forward", size, [](Vec2 p) { return curved_arrow(p, true); });
    case Icon::jump:
      return paint("icon_jump", size, [](Vec2 p) {
        // Swapping x and y turns the sideways chevron into an upright one. Its tip lands at (64,
        // 43) and its ends at (34, 73) and (94, 73), above the bar at y 96.
        const float up = chevron(Vec2(p.y, p.x), Vec2(58, 64), 30, 60, 8, -1);
        return unite(up, sd_segment(p, Vec2(36, 96), Vec2(92, 96), 7));
      });
    case Icon::pause:
      return paint("icon_pause", size, [](Vec2 p) {
        return unite(sd_box(p, Vec2(46, 64), Vec2(11, 36), 4), sd_box(p, Vec2(82, 64), Vec2(11, 36), 4));
      });
    case Icon::restart:
      return paint("icon_restart", size, [](Vec2 p) {
        const Vec2 c(64, 66);
        // The ring covers 5.4 of about 6.28 radians. The head sits at its start and points against
        // growing angles, so it reaches into the gap.
        const float ring = sd_arc(p, c, 34, 7, -1.2f, 4.2f);
        const float a = -1.2f;
        const Vec2 at = c + Vec2(std::cos(a), std::sin(a)) * 34.0f;
        const Vec2 tangent(std::sin(a), -std::cos(a));
        const Vec2 normal(-tangent.y, tangent.x);
        return unite(ring, sd_triangle(p, at + tangent * 20.0f, at + normal * 16.0f, at - normal * 16.0f));
      });
    case Icon::home:
      return paint("icon_home", size, [](Vec2 p) {
        const float roof = sd_triangle(p, Vec2(64, 22), Vec2(110, 62), Vec2(18, 62));
        const float walls = sd_box(p, Vec2(64, 82), Vec2(32, 26), 3);
        const float door = sd_box(p, Vec2(64, 94), Vec2(9, 15), 2);
        // The door is cut last, from roof and walls together. It ends at y 109, one unit below the
        // walls, so the opening runs right through their lower edge.
        return subtract(unite(roof, walls), door);
      });
    case Icon::lock:
      return paint("icon_lock", size, [](Vec2 p) {
        const float body = sd_box(p, Vec2(64, 80), Vec2(34, 28), 8);
        // With y down, pi to 2 pi is the upper half of the circle. Its ends fall at x 42 and 86,
        // where the two legs carry on down into the body.
        const float shackle = sd_arc(p, Vec2(64, 52), 22, 7, engine::kPi, 2.0f * engine::kPi);
        const float legs =
            unite(sd_segment(p, Vec2(42, 52), Vec2(42, 62), 7), sd_segment(p, Vec2(86, 52), Vec2(86, 62), 7));
        const float hole = unite(sd_circle(p, Vec2(64, 76), 7), sd_box(p, Vec2(64, 88), Vec2(3, 9)));
        return subtract(unite(unite(body, shackle), legs), hole);
      });
    case Icon::play:
      // Taking 3 off the distance grows the triangle by 3 units and rounds its corners.
      return paint("icon_play", size,
                   [](Vec2 p) { return sd_triangle(p, Vec2(42, 28), Vec2(98, 64), Vec2(42, 100)) - 3.0f; });
    case Icon::sound_on:
    case Icon::sound_off: {
      const bool on = kind == Icon::sound_on;
      return paint(on ? "icon_sound_on" : "icon_sound_off", size, [on](Vec2 p) {
        float d =
            unite(sd_box(p, Vec2(34, 64), Vec2(12, 14), 2), sd_triangle(p, Vec2(30, 64), Vec2(66, 30), Vec2(66, 98)));
        // Sound on adds two arcs about 52 degrees to either side of the x axis; sound off adds a
        // cross in the same area.
        if (on) {
          d = unite(d, sd_arc(p, Vec2(66, 64), 18, 5, -0.9f, 0.9f));
          d = unite(d, sd_arc(p, Vec2(66, 64), 34, 5, -0.9f, 0.9f));
        } else {
          d = unite(
              d, unite(sd_segment(p, Vec2(78, 48), Vec2(106, 80), 6), sd_segment(p, Vec2(78, 80), Vec2(106, 48), 6)));
        }
        return d;
      });
    }
    case Icon::star:
      return paint("icon_star", size, [](Vec2 p) {
        // Five outer and five inner points around the centre.
        float d = 1e9f;
        const Vec2 c(64, 68);
        for (int i = 0; i < 5; ++i) {
          // The first point is straight up and the rest follow 72 degrees apart, with the inner
          // corners 36 degrees to either side of each.
          const float a0 = -engine::kPi / 2 + static_cast<float>(i) * 2.0f * engine::kPi / 5.0f;
          const float a1 = a0 + engine::kPi / 5.0f;
          const float a2 = a0 - engine::kPi / 5.0f;
          const Vec2 outer = c + Vec2(std::cos(a0), std::sin(a0)) * 50.0f;
          const Vec2 in1 = c + Vec2(std::cos(a1), std::sin(a1)) * 21.0f;
          const Vec2 in2 = c + Vec2(std::cos(a2), std::sin(a2)) * 21.0f;
          d = unite(d, sd_triangle(p, outer, in1, in2));
          // Fills the part between the spike's base and the centre.
          d = unite(d, sd_triangle(p, c, in1, in2));
        }
        // Along an edge shared by two triangles both distances are 0, which would show as a
        // half-transparent line. Taking 1 off makes it -1, which is full coverage at size 128, and
        // also rounds the points slightly.
        return d - 1.0f;
      });
    case Icon::flag:
      return paint("icon_flag", size, [](Vec2 p) {
        const float pole = sd_box(p, Vec2(30, 66), Vec2(4, 46), 2);
        float cloth = 1e9f;
        for (int row = 0; row < 3; ++row) {
          for (int col = 0; col < 4; ++col) {
            // Keeps the squares whose row and column add up to an even number. Squares are 15 wide
            // at a spacing of 15, so those kept touch at their corners.
            if ((row + col) % 2) continue;
            cloth = unite(cloth, sd_box(p, Vec2(44 + col * 15, 30 + row * 15), Vec2(7.5f, 7.5f)));
          }
        }
        const float frame = subtract(sd_box(p, Vec2(74, 45), Vec2(32, 24)), sd_box(p, Vec2(74, 45), Vec2(29, 21)));
        return unite(pole, unite(cloth, frame));
      });
  }
  // A kind without a case gets a constant distance of 1, outside everywhere; at size 128 that is a
  // fully transparent texture.
  return paint("icon", size, [](Vec2) { return 1.0f; });
}

engine::TextureRef level_tile(bool locked, int size) {
  auto t = std::make_shared<engine::Texture>(locked ? "level_tile_locked" : "level_tile", size, size);
  t->repeat = false;
  const engine::TextureRef lock = locked ? icon(Icon::lock, size) : nullptr;
  const float s = static_cast<float>(size);
  const Vec4 top = locked ? Vec4(0.22f, 0.24f, 0.30f, 1.0f) : Vec4(1.0f, 0.66f, 0.25f, 1.0f);
  const Vec4 bottom = locked ? Vec4(0.14f, 0.15f, 0.20f, 1.0f) : Vec4(0.88f, 0.42f, 0.08f, 1.0f);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      const float d = sd_box(p, Vec2(s * 0.5f), Vec2(s * 0.5f - 2.0f), s * 0.18f);
      Vec4 c = glm::mix(top, bottom, p.y / s);
      // A lighter rim along the top edge makes the tile read as a button.
      if (d > -4.0f && p.y < s * 0.5f) c = glm::mix(c, Vec4(1.0f), 0.25f);
      if (lock) {
        // The padlock, dimmed, in the middle half of the tile.
        const int lx = (x - size / 4) * 2;
        const int ly = (y - size / 4) * 2;
        // At size 128, x from 32 to 95 gives lx from 0 to 126 in steps of 2, so the whole icon is
        // shown at half size. The test drops pixels outside that middle half before the icon is
        // read.
        if (lx >= 0 && ly >= 0 && lx < size && ly < size) {
          const float a = lock->pixel(lx, ly).a * 0.8f;
          c = glm::mix(c, Vec4(0.80f, 0.83f, 0.90f, 1.0f), a);
        }
      }
      // Alpha is set after the colour mixes, so neither the rim nor the padlock shows beyond the
      // rounded outline.
      c.a = coverage(d);
      t->set_pixel(x, y, c);
    }
  }
  return t;
}

engine::TextureRef vertical_gradient(Vec4 top, Vec4 bottom, int height) {
  auto t = std::make_shared<engine::Texture>("gradient", 4, height);
  t->repeat = false;
  for (int y = 0; y < height; ++y) {
    // The first row is exactly `top` and the last exactly `bottom`. A height of 1 divides by 1
    // instead of 0 and gives `top`.
    const float f = static_cast<float>(y) / static_cast<float>(std::max(1, height - 1));
    for (int x = 0; x < 4; ++x) t->set_pixel(x, y, glm::mix(top, bottom, f));
  }
  return t;
}

engine::TextureRef vignette(int size, float strength) {
  auto t = std::make_shared<engine::Texture>("vignette", size, size);
  t->repeat = false;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Vec2 p =
          (Vec2(static_cast<float>(x), static_cast<float>(y)) + 0.5f) / static_cast<float>(size) * 2.0f - 1.0f;
      // Scaled so that a corner is about 1 and the middle of a side about 0.71. Alpha is 0 up to
      // 0.55, about 0.28 of `strength` at mid-side, and close to full in the corners.
      const float r = glm::length(p) / std::sqrt(2.0f);
      const float a = strength * glm::smoothstep(0.55f, 1.0f, r);
      t->set_pixel(x, y, Vec4(0.0f, 0.0f, 0.0f, a));
    }
  }
  return t;
}

engine::TextureRef spinner(int size, float turn) {
  auto t = std::make_shared<engine::Texture>("spinner", size, size);
  t->repeat = false;
  // A new one every frame while loading: painted only if it is drawn.
  t->paint_later([size, turn](engine::Texture& t) {
    const float s = static_cast<float>(size);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        const Vec2 p = Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) - Vec2(s * 0.5f);
        const float ring = std::abs(glm::length(p) - s * 0.36f) - s * 0.06f;
        // 0..1 round the ring from the tail to the head (y is down: clockwise).
        const float angle = glm::fract(std::atan2(p.y, p.x) / (2.0f * engine::kPi) + 0.5f - turn);
        // Doubling the distance narrows the soft edge to half a pixel. Squaring the angle keeps
        // the tail faint for longer: alpha is 0.15 at the tail, about 0.36 halfway and nearly 1 at
        // the head.
        const float a = coverage(ring * 2.0f) * (0.15f + 0.85f * angle * angle);
        t.set_pixel(x, y, Vec4(1.0f, 1.0f, 1.0f, a));
      }
    }
  });
  return t;
}

}  // namespace content::art
