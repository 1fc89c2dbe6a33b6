#include "content/level_props.h"

#include "content/level_builder.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/text.h"
#include "ride/loop_gate.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

namespace content {
namespace {

using engine::Object;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// The loop's track is a band this thick behind its riding surface.
constexpr float kLoopThickness = 0.4f;
// About one segment every 3 degrees: the wheels roll round it smoothly.
constexpr float kLoopStepDegrees = 3.0f;

Object& part(Object& parent, std::string_view name, Vec3 at) {
  Object& o = parent.scene().create(name, &parent);
  o.set_local_position(at);
  return o;
}

void draw(Object& o, engine::MeshRef mesh, engine::MaterialRef material) {
  o.add_component<engine::MeshRenderer>(std::move(mesh), std::move(material));
}

// One of the loop's stretches of track, drawn and solid.
engine::MeshCollider& loop_stretch(Object& loop, std::string_view name, const LevelObject& d, float from, float to) {
  Object& o = part(loop, name, Vec3(0.0f));
  o.set_tag(d.tag);
  const engine::MeshRef mesh = engine::meshes::extrude(loop_outline(d.radius, kLoopThickness, from, to), d.depth, 2.0f);
  draw(o, mesh, level_material(d.material));
  auto& c = o.add_component<engine::MeshCollider>();
  c.mesh = mesh;
  c.friction = d.physics.friction;
  c.bounciness = d.physics.bounciness;
  return c;
}

// A flat rectangle facing the camera (-z) with the whole texture on it, the
// picture's top row at the top.
engine::MeshRef face_quad(Vec2 size) {
  auto mesh = std::make_shared<engine::Mesh>();
  const Vec2 h = size * 0.5f;
  const Vec3 n(0.0f, 0.0f, -1.0f);
  mesh->vertices = {{{-h.x, -h.y, 0.0f}, n, {0.0f, 1.0f}},
                    {{-h.x, h.y, 0.0f}, n, {0.0f, 0.0f}},
                    {{h.x, h.y, 0.0f}, n, {1.0f, 0.0f}},
                    {{h.x, -h.y, 0.0f}, n, {1.0f, 1.0f}}};
  mesh->indices = {0, 1, 2, 0, 2, 3};
  mesh->name = "sign_face";
  mesh->finish();
  return mesh;
}

// The game's bold font, read once, for every sign. Signs are painted on the
// renderer's painter threads, and a font remembers its measures and packs
// its glyphs as it goes: one sign at a time uses it, under this lock.
std::mutex& sign_font_lock() {
  static std::mutex lock;
  return lock;
}

engine::Font& sign_font() {
  struct Quiet {
    engine::Log log;
    Quiet() { log.set_echo(false); }
  };
  static Quiet quiet;
  static engine::Font font(engine::default_font_path(true), quiet.log);
  return font;
}

// The board, its border and the words, as large as they fit.
void paint_sign(engine::Texture& face, const std::string& text) {
  const int width = face.width;
  const int height = face.height;
  const Vec4 board(0.93f, 0.90f, 0.80f, 1.0f);
  const Vec4 border(0.22f, 0.16f, 0.10f, 1.0f);
  const Vec4 ink(0.12f, 0.10f, 0.09f, 1.0f);
  const int edge = std::max(3, height / 20);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool rim = x < edge || y < edge || x >= width - edge || y >= height - edge;
      face.set_pixel(x, y, rim ? border : board);
    }
  }
  const std::lock_guard<std::mutex> hold(sign_font_lock());
  engine::Font& font = sign_font();
  if (!font.loaded() || text.empty()) return;
  // The largest size at which every line fits inside the border: first
  // with the lines as written, and only if that would make the words small,
  // wrapped where they must be.
  const float room_x = static_cast<float>(width - 4 * edge);
  const float room_y = static_cast<float>(height - 4 * edge);
  auto fit = [&](float wrap_at, int smallest) {
    std::vector<engine::TextLine> lines;
    for (int size = std::min(engine::Font::kMaxPixelSize, static_cast<int>(room_y)); size >= smallest; size -= 2) {
      lines = font.break_lines(text, static_cast<float>(size), wrap_at);
      const float tall = font.line_height(static_cast<float>(size)) * static_cast<float>(lines.size());
      const bool fits =
          std::all_of(lines.begin(), lines.end(), [&](const engine::TextLine& l) { return l.width <= room_x; });
      if (fits && tall <= room_y) return std::pair{size, lines};
    }
    return std::pair{0, lines};
  };
  auto [size, lines] = fit(0.0f, height / 8);
  if (size == 0) std::tie(size, lines) = fit(room_x, 6);
  if (size == 0) return;
  const float px = static_cast<float>(size);
  const float line = font.line_height(px);
  float top = 0.5f * (static_cast<float>(height) - line * static_cast<float>(lines.size()));
  const engine::TextureRef& atlas = font.atlas();
  for (const engine::TextLine& l : lines) {
    float pen = 0.5f * (static_cast<float>(width) - l.width);
    const float baseline = top + font.ascent(px);
    char32_t before = 0;
    for (char32_t c : l.text) {
      if (before) pen += font.kerning(before, c, px);
      if (const engine::AtlasGlyph* g = font.glyph(c, size)) {
        const int x0 = static_cast<int>(std::lround(pen)) + g->offset.x;
        const int y0 = static_cast<int>(std::lround(baseline)) + g->offset.y;
        for (int gy = 0; gy < g->size.y; ++gy) {
          for (int gx = 0; gx < g->size.x; ++gx) {
            const int x = x0 + gx;
            const int y = y0 + gy;
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            const float coverage = atlas->pixel(g->position.x + gx, g->position.y + gy).a;
            if (coverage <= 0.0f) continue;
            face.set_pixel(x, y, glm::mix(face.pixel(x, y), ink, coverage));
          }
        }
      }
      pen += font.advance(c, px);
      before = c;
    }
    top += line;
  }
}

}  // namespace

std::vector<Vec2> loop_outline(float radius, float thickness, float from, float to) {
  const int steps = std::max(2, static_cast<int>(std::ceil((to - from) / kLoopStepDegrees)));
  std::vector<Vec2> outline;
  outline.reserve(static_cast<std::size_t>(2 * (steps + 1)));
  auto at = [&](float degrees, float r) {
    const float a = degrees * engine::kDegToRad;
    return Vec2(r * std::sin(a), radius - r * std::cos(a));
  };
  for (int i = 0; i <= steps; ++i) {
    outline.push_back(at(from + (to - from) * static_cast<float>(i) / static_cast<float>(steps), radius));
  }
  for (int i = steps; i >= 0; --i) {
    outline.push_back(at(from + (to - from) * static_cast<float>(i) / static_cast<float>(steps), radius + thickness));
  }
  return outline;
}

void build_loop(Object& o, const LevelObject& d) {
  auto& gate = o.add_component<LoopGate>();
  gate.radius = d.radius;
  gate.way_up = &loop_stretch(o, "WayUp", d, 0.0f, 90.0f);
  loop_stretch(o, "Top", d, 90.0f, 270.0f);
  gate.way_down = &loop_stretch(o, "WayDown", d, 270.0f, 360.0f);
  // The demo rider reads the ground under a loop, not the loop itself.
  o.set_layer_recursive(o.scene().layer("Loop"));
}

engine::TextureRef sign_face(std::string_view text, int width, int height) {
  auto face = std::make_shared<engine::Texture>("sign", width, height);
  face->repeat = false;
  // Painted when first drawn: a headless ride never paints its signs.
  face->paint_later([words = std::string(text)](engine::Texture& t) { paint_sign(t, words); });
  return face;
}

void build_sign(Object& o, const LevelObject& d) {
  const Vec3 size = d.size;
  const engine::MaterialRef wood = level_material(d.material);
  draw(part(o, "Board", Vec3(0.0f)), engine::meshes::box(size, 0.5f), wood);
  // The painted face, just in front of the board.
  const int width = 512;
  const int height = std::clamp(static_cast<int>(std::lround(512.0f * size.y / size.x)), 64, 512);
  auto paint = std::make_shared<engine::Material>("sign_face", Vec4(1.0f));
  paint->set_main_texture(sign_face(d.text, width, height));
  draw(part(o, "Face", {0.0f, 0.0f, -0.5f * size.z - 0.01f}), face_quad({size.x * 0.98f, size.y * 0.96f}), paint);
  // Two posts from under the board down into the ground.
  const float post = 3.0f;
  for (float side : {-1.0f, 1.0f}) {
    draw(part(o, side < 0 ? "PostLeft" : "PostRight", {side * 0.35f * size.x, -0.5f * (size.y + post), 0.0f}),
         engine::meshes::box({0.12f, post, 0.12f}), wood);
  }
}

}  // namespace content
