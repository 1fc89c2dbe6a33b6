/*
 * Makes scenery meshes vertex by vertex and merges placed copies into larger ones. The seeded
 * shapes draw their numbers from Dice, so changing the count or order of draws changes how
 * existing seeds look. Batch::add bakes each placement into a slot chosen by stretch and material;
 * Batch::build turns the slots into objects through show() and empties them.
 */
#include "content/scenery_kit.h"

#include <cmath>

namespace content::kit {
namespace {

using engine::MeshRef;
using engine::Vec2;
using engine::Vec3;

// Sums the raw cross product of each triangle into its three corners, so larger triangles, whose
// product is longer, weigh more.
void smooth_normals(engine::Mesh& m) {
  for (engine::Vertex& v : m.vertices) v.normal = Vec3(0.0f);
  for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    engine::Vertex& a = m.vertices[m.indices[t]];
    engine::Vertex& b = m.vertices[m.indices[t + 1]];
    engine::Vertex& c = m.vertices[m.indices[t + 2]];
    const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    a.normal += n;
    b.normal += n;
    c.normal += n;
  }
  for (engine::Vertex& v : m.vertices) {
    const float len = glm::length(v.normal);
    // A vertex whose triangles have no area has almost no sum to divide by, so it points straight
    // up.
    v.normal = len > 1e-8f ? v.normal / len : Vec3(0, 1, 0);
  }
}

MeshRef finished(std::shared_ptr<engine::Mesh> m, const char* name) {
  m->name = name;
  m->finish();
  return m;
}

}  // namespace

// An xorshift step: a zero state would stay zero, which the constructor's + 1 prevents for seed 0.
// The 24 bits kept fit a float exactly, so the result never rounds up to 1.
float Dice::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
}

MeshRef blob(float radius, float lumpiness, std::uint32_t seed, int segments) {
  auto m = std::make_shared<engine::Mesh>();
  Dice dice(seed);
  // A few slow waves over the sphere give it swells and dips.
  struct Wave {
    Vec3 direction;
    float frequency, phase;
  };
  Wave waves[4];
  for (Wave& w : waves) {
    w.direction = glm::normalize(Vec3(dice.range(-1, 1), dice.range(-1, 1), dice.range(-1, 1)) + Vec3(0.001f));
    w.frequency = dice.range(2.0f, 4.5f);
    w.phase = dice.range(0.0f, 6.2832f);
  }
  const int stacks = std::max(4, segments / 2 + 1);
  for (int s = 0; s <= stacks; ++s) {
    const float lat = -engine::kPi / 2 + engine::kPi * static_cast<float>(s) / static_cast<float>(stacks);
    // The last column repeats the first one's positions with u 3 instead of 0, so the texture does
    // not run backwards across the closing strip.
    for (int i = 0; i <= segments; ++i) {
      const float lon = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(segments);
      const Vec3 d(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
      float swell = 0.0f;
      for (const Wave& w : waves) swell += std::sin(glm::dot(d, w.direction) * w.frequency + w.phase);
      // Crowns sit flatter underneath.
      const float flatten = d.y < 0.0f ? 1.0f + 0.35f * d.y : 1.0f;
      // Four sines sum to between -4 and 4, which 0.25 brings back to -1 to 1: radius 2 and
      // lumpiness 0.2 give 1.6 to 2.4 before flattening, which takes the very bottom down to 0.65
      // of that.
      const float r = radius * (1.0f + lumpiness * 0.25f * swell) * flatten;
      m->vertices.push_back({d * r,
                             d,
                             {3.0f * static_cast<float>(i) / static_cast<float>(segments),
                              2.0f * static_cast<float>(s) / static_cast<float>(stacks)}});
    }
  }
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(stacks); ++s) {
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
      const std::uint32_t a = s * stride + i;
      const std::uint32_t c = a + stride;
      // Both triangles wind so that their cross products point outwards; smooth_normals() relies
      // on this when it replaces the normals stored above.
      m->indices.insert(m->indices.end(), {a, c + 1, a + 1, a, c, c + 1});
    }
  }
  smooth_normals(*m);
  return finished(m, "blob");
}

MeshRef cone(float radius, float height, int segments) {
  auto m = std::make_shared<engine::Mesh>();
  const float slant = std::atan2(radius, height);
  for (int i = 0; i <= segments; ++i) {
    const float a = 2.0f * engine::kPi * static_cast<float>(i) / static_cast<float>(segments);
    const Vec3 out(std::cos(a), 0.0f, std::sin(a));
    // Perpendicular to the side: radius 3 and height 4 give 0.8 outwards and 0.6 up.
    const Vec3 n = glm::normalize(out * std::cos(slant) + Vec3(0, std::sin(slant), 0));
    const float u = 2.0f * static_cast<float>(i) / static_cast<float>(segments);
    m->vertices.push_back({out * radius, n, {u, 1.0f}});
    // The tip is stored once per column, so each side keeps its own normal and u there.
    m->vertices.push_back({Vec3(0, height, 0), n, {u, 0.0f}});
  }
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(segments); ++i) {
    const std::uint32_t k = 2 * i;
    m->indices.insert(m->indices.end(), {k, k + 1, k + 2});
  }
  return finished(m, "cone");
}

MeshRef roof(Vec3 size) {
  const Vec3 h = size * 0.5f;
  return engine::meshes::extrude({{-h.x, -h.y}, {h.x, -h.y}, {0.0f, h.y}}, size.z, 2.0f);
}

MeshRef ridge(float x0, float x1, float base, float height, std::uint32_t seed, float tile) {
  Dice dice(seed);
  const float p1 = dice.range(0, 6.3f), p2 = dice.range(0, 6.3f), p3 = dice.range(0, 6.3f);
  const float w1 = dice.range(70, 110), w2 = dice.range(28, 45), w3 = dice.range(11, 17);
  auto m = std::make_shared<engine::Mesh>();
  const float top = base + height;
  // The foot reaches just below the floor in front of the range: deeper
  // would only be drawn to be hidden.
  const float foot = base - 3.0f;
  const Vec3 n(0, 0, -1);
  for (float x = x0; x <= x1 + 0.01f; x += 6.0f) {
    // The sine weights add up to 0.45, so swell stays between 0.1 and 1 and the crest never passes
    // top. Using x itself, not the distance from x0, makes ranges of equal seed, base and height
    // agree wherever they share an x.
    const float swell =
        0.55f + 0.25f * std::sin(x / w1 + p1) + 0.14f * std::sin(x / w2 + p2) + 0.06f * std::sin(x / w3 + p3);
    const float y = base + height * swell;
    m->vertices.push_back({Vec3(x, y, 0.0f), n, {x / tile, (top - y) / height}});
    m->vertices.push_back({Vec3(x, foot, 0.0f), n, {x / tile, (top - foot) / height}});
  }
  for (std::uint32_t i = 0; i + 3 < m->vertices.size(); i += 2) {
    // Top i, bottom i + 1, then the next column: counter-clockwise from -z.
    m->indices.insert(m->indices.end(), {i, i + 2, i + 3, i, i + 3, i + 1});
  }
  return finished(m, "ridge");
}

MeshRef bank(float x0, float x1, float top, float depth, float tile) {
  auto m = std::make_shared<engine::Mesh>();
  const Vec3 n(0, 0, -1);
  // With u taken from x itself, banks of the same tile that meet end to end carry the texture on
  // unbroken.
  m->vertices = {{{x0, top, 0}, n, {x0 / tile, 0}},
                 {{x1, top, 0}, n, {x1 / tile, 0}},
                 {{x1, top - depth, 0}, n, {x1 / tile, 1}},
                 {{x0, top - depth, 0}, n, {x0 / tile, 1}}};
  m->indices = {0, 1, 2, 0, 2, 3};
  return finished(m, "bank");
}

MeshRef card(Vec2 size) {
  auto m = std::make_shared<engine::Mesh>();
  const Vec2 h = size * 0.5f;
  const Vec3 n(0, 0, -1);
  m->vertices = {{{-h.x, h.y, 0}, n, {0, 0}},
                 {{h.x, h.y, 0}, n, {1, 0}},
                 {{h.x, -h.y, 0}, n, {1, 1}},
                 {{-h.x, -h.y, 0}, n, {0, 1}}};
  m->indices = {0, 1, 2, 0, 2, 3};
  return finished(m, "card");
}

void Batch::add(const engine::MeshRef& mesh, const engine::MaterialRef& material, Vec3 position, engine::Quat rotation,
                Vec3 scale) {
  if (!mesh || !material) return;
  // The shape's origin alone picks the stretch, however far the shape reaches over the border.
  // Rounding down keeps negative x apart: with 150 m, x = -10 goes to stretch -1 and x = 10 to 0.
  const Key key{static_cast<int>(std::floor(position.x / stretch_)), material.get()};
  Slot& slot = slots_[key];
  if (!slot.mesh) {
    slot.material = material;
    slot.mesh = std::make_shared<engine::Mesh>();
  }
  engine::Mesh& out = *slot.mesh;
  const auto first = static_cast<std::uint32_t>(out.vertices.size());
  for (const engine::Vertex& v : mesh->vertices) {
    // Dividing normals by the scale keeps them perpendicular under uneven scaling; no component of
    // scale may be 0.
    out.vertices.push_back(
        {position + rotation * (v.position * scale), glm::normalize(rotation * (v.normal / scale)), v.uv});
  }
  for (std::uint32_t i : mesh->indices) out.indices.push_back(first + i);
}

void Batch::build(engine::Object& parent, const char* name) {
  for (auto& [key, slot] : slots_) {
    slot.mesh->name = name;
    slot.mesh->finish();
    engine::Object& o = parent.scene().create(name, &parent);
    show(o, slot.mesh, slot.material);
  }
  // Later adds start new meshes, so a second build() does not repeat the shapes already shown.
  slots_.clear();
}

void show(engine::Object& o, MeshRef mesh, engine::MaterialRef material) {
  o.add_component<engine::MeshRenderer>(std::move(mesh), std::move(material)).cast_shadows = false;
}

engine::MaterialRef material(const char* name, engine::TextureRef texture, engine::Vec4 tint, float scale,
                             engine::Shading shading) {
  auto m = std::make_shared<engine::Material>(name, tint, shading);
  m->set_main_texture(std::move(texture));
  if (scale > 0.0f) m->set_texture_scale(scale);
  return m;
}

}  // namespace content::kit
