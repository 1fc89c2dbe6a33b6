#include "content/level_builder.h"

#include "content/level_props.h"

#include "game_flow/medals.h"
#include "platform/animation.h"
#include "platform/digest.h"
#include "platform/file.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/world.h"
#include "ride/checkpoint_controller.h"
#include "ride/course_bounds.h"
#include "ride/play_sound_on_collision.h"
#include "ride/start_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#ifndef MR_RESOURCE_DIR
#define MR_RESOURCE_DIR "resources"
#endif

namespace content {
namespace {

using engine::MaterialRef;
using engine::MeshRef;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// --- Palette ------------------------------------------------------------------------

MaterialRef make_material(std::string_view name) {
  using engine::Material;
  using engine::Shading;
  namespace tex = engine::textures;
  auto textured = [&](Vec4 tint, engine::TextureRef texture, Shading shading = Shading::lit) {
    auto m = std::make_shared<Material>(std::string(name), tint, shading);
    m->set_main_texture(std::move(texture));
    return m;
  };
  const std::string n(name);
  if (name == "ground_grass")
    return textured(Vec4(1), tex::noise(n, {0.32f, 0.58f, 0.22f, 1}, {0.22f, 0.45f, 0.16f, 1}, 128, 10.0f, 11));
  if (name == "ground_dirt")
    return textured(Vec4(1), tex::noise(n, {0.55f, 0.40f, 0.26f, 1}, {0.42f, 0.30f, 0.19f, 1}, 128, 12.0f, 12));
  if (name == "ground_sand")
    return textured(Vec4(1), tex::noise(n, {0.90f, 0.80f, 0.56f, 1}, {0.80f, 0.68f, 0.45f, 1}, 128, 14.0f, 13));
  if (name == "ground_rock")
    return textured(Vec4(1), tex::noise(n, {0.55f, 0.53f, 0.50f, 1}, {0.38f, 0.37f, 0.36f, 1}, 128, 6.0f, 14));
  if (name == "ramp_wood")
    return textured(Vec4(1), tex::checker(n, {0.72f, 0.50f, 0.28f, 1}, {0.62f, 0.42f, 0.22f, 1}, 64, 16));
  if (name == "metal")
    return textured(Vec4(1), tex::noise(n, {0.70f, 0.72f, 0.75f, 1}, {0.58f, 0.60f, 0.63f, 1}, 64, 20.0f, 15));
  if (name == "crate")
    return textured(Vec4(1), tex::checker(n, {0.66f, 0.47f, 0.25f, 1}, {0.52f, 0.36f, 0.18f, 1}, 64, 32));
  if (name == "hazard")
    return textured(Vec4(1), tex::checker(n, {0.95f, 0.80f, 0.10f, 1}, {0.08f, 0.08f, 0.08f, 1}, 64, 16));
  if (name == "stone")
    return textured(Vec4(1), tex::noise(n, {0.62f, 0.62f, 0.60f, 1}, {0.48f, 0.48f, 0.47f, 1}, 128, 8.0f, 16));
  if (name == "bomb") return textured(Vec4(1), tex::solid(n, {0.80f, 0.12f, 0.10f, 1}));
  if (name == "finish")
    return textured(Vec4(1), tex::checker(n, {0.95f, 0.95f, 0.95f, 1}, {0.05f, 0.05f, 0.05f, 1}, 64, 8));
  if (name == "checkpoint_lit") return textured(Vec4(1), tex::solid(n, {0.20f, 0.95f, 0.35f, 1}), Shading::unlit);
  if (name == "checkpoint_unlit") return textured(Vec4(1), tex::solid(n, {0.85f, 0.25f, 0.20f, 1}));
  return nullptr;
}

// --- Sounds ---------------------------------------------------------------------------

engine::ClipRef make_clip(std::string name, float seconds, float (*wave)(float t, std::uint32_t& noise)) {
  auto clip = std::make_shared<engine::AudioClip>();
  clip->name = std::move(name);
  clip->sample_rate = 22050;
  const auto count = static_cast<std::size_t>(seconds * static_cast<float>(clip->sample_rate));
  clip->samples.resize(count);
  std::uint32_t noise = 0x2545f491u;
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(clip->sample_rate);
    clip->samples[i] = static_cast<std::int16_t>(std::clamp(wave(t, noise), -1.0f, 1.0f) * 32000.0f);
  }
  return clip;
}

MeshRef cached(std::map<std::tuple<int, float, float, float>, MeshRef>& cache, int shape, Vec3 size) {
  auto& slot = cache[{shape, size.x, size.y, size.z}];
  if (!slot) {
    switch (shape) {
      case 0: slot = engine::meshes::box(size, 2.0f); break;
      case 1: slot = engine::meshes::wedge(size); break;
      default: slot = engine::meshes::cylinder(size.x * 0.5f, size.y, 20); break;
    }
  }
  return slot;
}

// --- Building -----------------------------------------------------------------------------

// A level object with the meshes it needs, made once per template.
struct Piece {
  const LevelObject* data = nullptr;
  MeshRef mesh;
  std::vector<Piece> children;
};

struct Prepared {
  LevelData level;
  std::vector<Piece> pieces;
};

using MeshCache = std::map<std::tuple<int, float, float, float>, MeshRef>;

Piece prepare(const LevelObject& o, MeshCache& cache) {
  Piece piece;
  piece.data = &o;
  switch (level_kind_info(o.kind).mesh) {
    case LevelMesh::box: piece.mesh = cached(cache, 0, o.size); break;
    case LevelMesh::wedge: piece.mesh = cached(cache, 1, o.size); break;
    case LevelMesh::barrel: piece.mesh = cached(cache, 2, o.size); break;
    case LevelMesh::profile:
      piece.mesh = engine::meshes::extrude(ground_outline(o.points, o.bottom, o.round), o.depth, 4.0f);
      break;
    case LevelMesh::none: break;
  }
  piece.children.reserve(o.children.size());
  for (const LevelObject& child : o.children) piece.children.push_back(prepare(child, cache));
  return piece;
}

Object& child(Object& parent, std::string_view name, Vec3 position) {
  Object& o = parent.scene().create(name, &parent);
  o.set_local_position(position);
  return o;
}

void draw(Object& o, MeshRef mesh, std::string_view material) {
  o.add_component<engine::MeshRenderer>(std::move(mesh), level_material(material));
}

template <class C>
C& collider(Object& o, const LevelPhysics& physics, bool trigger) {
  C& c = o.add_component<C>();
  c.is_trigger = trigger;
  c.friction = physics.friction;
  c.bounciness = physics.bounciness;
  return c;
}

engine::BoxCollider& volume(Object& o, Vec3 size, Vec3 center = Vec3(0.0f)) {
  auto& c = collider<engine::BoxCollider>(o, LevelPhysics{}, true);
  c.size = size;
  c.center = center;
  return c;
}

// A moving piece needs a body: a static collider that moves would leave
// the physics world out of step with what is drawn.
void body(Object& o, const LevelPhysics& physics, bool animated) {
  if (physics.body == BodyType::fixed && !animated) return;
  auto& rb = o.add_component<engine::RigidBody>();
  rb.mass = physics.mass;
  rb.set_kinematic(physics.body != BodyType::dynamic);
  if (physics.body == BodyType::dynamic) {
    // Loose crates and barrels thud when something hits them.
    auto& source = o.add_component<engine::AudioSource>();
    source.set_volume(0.7f);
    o.add_component<PlaySoundOnCollision>()._AudioToPlay = {crate_thud()};
  }
}

void animate(Object& o, const LevelAnimation& a) {
  auto& anim = o.add_component<engine::Animation>();
  switch (a.motion) {
    case MotionKind::rotate: anim.motion = engine::AnimationMotion::rotate; break;
    case MotionKind::swing: anim.motion = engine::AnimationMotion::swing; break;
    case MotionKind::slide: anim.motion = engine::AnimationMotion::slide; break;
  }
  anim.axis = a.axis;
  anim.speed_degrees = a.speed_degrees;
  anim.angle_degrees = a.angle_degrees;
  anim.period = a.period;
  anim.offset = a.offset;
  anim.set_enabled(a.autostart);
}

void finish_arch(Object& o, Vec3 size) {
  const float far = size.z * 0.5f + 0.3f;
  const Vec3 post(0.25f, size.y, 0.25f);
  draw(child(o, "PostNear", {0.0f, 0.0f, -far}), engine::meshes::box(post), "metal");
  draw(child(o, "PostFar", {0.0f, 0.0f, far}), engine::meshes::box(post), "metal");
  draw(child(o, "Banner", {0.0f, size.y * 0.5f - 0.5f, 0.0f}),
       engine::meshes::box({0.2f, 1.0f, 2.0f * far + 0.25f}, 0.5f), "finish");
}

void checkpoint(Object& o, Vec3 size) {
  volume(o, size, {0.0f, size.y * 0.5f, 0.0f});
  auto& chime = o.add_component<engine::AudioSource>();
  chime.clip = checkpoint_chime();
  chime.play_on_enable = true;
  chime.set_enabled(false);
  o.add_component<CheckPointController>();
  // The pole stands just behind the riding lane, its flag on top.
  const float z = size.z * 0.5f + 0.3f;
  const float height = std::max(size.y * 0.8f, 1.5f);
  const Vec3 flag_at(0.45f, height - 0.35f, z);
  const auto flag = engine::meshes::box({0.9f, 0.6f, 0.05f});
  Object& lit = child(o, "Lit", flag_at);
  draw(lit, flag, "checkpoint_lit");
  lit.set_active(false);
  draw(child(o, "Unlit", flag_at), flag, "checkpoint_unlit");
  draw(child(o, "Pole", {0.0f, height * 0.5f, z}), engine::meshes::box({0.12f, height, 0.12f}), "metal");
}

void build(Object& parent, const Piece& piece) {
  const LevelObject& d = *piece.data;
  Object& o = parent.scene().create(d.name, &parent);
  o.set_tag(d.tag);
  o.set_local_position(d.position);
  o.set_local_euler_degrees(d.rotation_degrees);
  if (d.name == "Start") o.add_component<StartController>();

  const bool animated = d.animation.has_value();
  switch (d.kind) {
    case LevelKind::ground: {
      draw(o, piece.mesh, d.material);
      collider<engine::MeshCollider>(o, d.physics, false).mesh = piece.mesh;
      break;
    }
    case LevelKind::box:
      draw(o, piece.mesh, d.material);
      collider<engine::BoxCollider>(o, d.physics, false).size = d.size;
      body(o, d.physics, animated);
      break;
    case LevelKind::wedge: {
      draw(o, piece.mesh, d.material);
      const Vec3 h = d.size * 0.5f;
      collider<engine::ConvexHullCollider>(o, d.physics, false).points = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z},
                                                                          {h.x, h.y, -h.z},   {-h.x, -h.y, h.z},
                                                                          {h.x, -h.y, h.z},   {h.x, h.y, h.z}};
      body(o, d.physics, animated);
      break;
    }
    case LevelKind::bomb: {
      draw(o, piece.mesh, d.material);
      auto& barrel = collider<engine::CylinderCollider>(o, d.physics, false);
      barrel.radius = d.size.x * 0.5f;
      barrel.height = d.size.y;
      barrel.direction = 1;
      body(o, d.physics, animated);
      draw(child(o, "Band", Vec3(0.0f)), engine::meshes::cylinder(d.size.x * 0.52f, d.size.y * 0.25f, 20), "hazard");
      break;
    }
    case LevelKind::marker: break;
    case LevelKind::trigger: volume(o, d.size); break;
    case LevelKind::checkpoint: checkpoint(o, d.size); break;
    case LevelKind::animated:
    case LevelKind::falling: volume(o, d.size); break;
    case LevelKind::removable:
      draw(o, piece.mesh, d.material);
      volume(o, d.size);
      break;
    case LevelKind::loop: build_loop(o, d); break;
    case LevelKind::sign: build_sign(o, d); break;
  }
  if (animated) animate(o, *d.animation);

  for (const Piece& c : piece.children) build(o, c);
  if (d.kind == LevelKind::trigger && d.tag == "Finish") finish_arch(o, d.size);
}

}  // namespace

engine::MaterialRef level_material(std::string_view name) {
  static std::map<std::string, MaterialRef, std::less<>> palette;
  if (auto it = palette.find(name); it != palette.end()) return it->second;
  if (std::find(level_material_names().begin(), level_material_names().end(), name) == level_material_names().end()) {
    return nullptr;
  }
  MaterialRef made = make_material(name);
  palette.emplace(std::string(name), made);
  return made;
}

engine::ClipRef checkpoint_chime() {
  // Two bell partials (C6 and G6) that ring out.
  static const engine::ClipRef clip = make_clip("checkpoint_chime", 0.8f, [](float t, std::uint32_t&) {
    const float ring = std::exp(-5.0f * t);
    return ring * (0.45f * std::sin(2.0f * engine::kPi * 1046.5f * t) +
                   0.30f * std::sin(2.0f * engine::kPi * 1568.0f * t) * std::exp(-3.0f * t));
  });
  return clip;
}

engine::ClipRef crate_thud() {
  // A low knock with a burst of noise on top.
  static const engine::ClipRef clip = make_clip("crate_thud", 0.3f, [](float t, std::uint32_t& noise) {
    noise = noise * 1664525u + 1013904223u;
    const float white = static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    return std::exp(-14.0f * t) *
           (0.6f * std::sin(2.0f * engine::kPi * 85.0f * t) + 0.35f * white * std::exp(-30.0f * t));
  });
  return clip;
}

CourseEdge course_bounds(const LevelData& level) {
  // The rear end and the lowest top of every solid piece, in level space.
  float rear = std::numeric_limits<float>::max();
  float lowest = std::numeric_limits<float>::max();
  auto walk = [&](auto& self, const LevelObject& o, Vec3 at, engine::Quat turn) -> void {
    const Vec3 here = at + turn * o.position;
    const engine::Quat rotation = turn * engine::quat_from_euler_degrees(o.rotation_degrees);
    if (o.kind == LevelKind::ground) {
      for (const engine::Vec2& p : o.points) {
        const Vec3 q = here + rotation * Vec3(p.x, p.y, 0.0f);
        rear = std::min(rear, q.x);
        lowest = std::min(lowest, q.y);
      }
    } else if (o.kind == LevelKind::box || o.kind == LevelKind::wedge) {
      float left = std::numeric_limits<float>::max();
      float top = std::numeric_limits<float>::lowest();
      for (int corner = 0; corner < 8; ++corner) {
        const Vec3 c(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f);
        const Vec3 q = here + rotation * (c * o.size);
        left = std::min(left, q.x);
        top = std::max(top, q.y);
      }
      rear = std::min(rear, left);
      lowest = std::min(lowest, top);
    }
    for (const LevelObject& child : o.children) self(self, child, here, rotation);
  };
  for (const LevelObject& o : level.objects) walk(walk, o, Vec3(0.0f), engine::identity_rotation());
  // A level of triggers and markers only has nothing to fall off.
  if (rear == std::numeric_limits<float>::max()) rear = lowest = 0.0f;
  return {level.bounds.back.value_or(rear), level.bounds.bottom.value_or(lowest - kBelowLowestGround)};
}

engine::ObjectTemplate build_level_template(const LevelData& level, int number, std::string source) {
  auto prepared = std::make_shared<Prepared>();
  prepared->level = level;
  MeshCache cache;
  prepared->pieces.reserve(prepared->level.objects.size());
  for (const LevelObject& o : prepared->level.objects) prepared->pieces.push_back(prepare(o, cache));
  const CourseEdge edge = course_bounds(level);
  return engine::ObjectTemplate(
      fmt::format("Level{}", number),
      [prepared, edge](Object& root) {
    root.set_tag("Level");
    if (prepared->level.medals) root.add_component<LevelMedals>().targets = *prepared->level.medals;
    for (const Piece& piece : prepared->pieces) build(root, piece);
    Object& bounds = root.scene().create("CourseBounds", &root);
    bounds.set_local_position({edge.back, edge.bottom, 0.0f});
    bounds.add_component<CourseBounds>();
      },
      std::move(source));
}

std::filesystem::path resource_directory() {
  if (const char* env = std::getenv("MR_RESOURCES"); env && *env) return env;
  // An installed or moved build carries its resources along; /proc names
  // the running program on Linux and Android, and elsewhere this finds
  // nothing and falls through.
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path here = program.parent_path();
    for (const auto& dir : {here / "resources", here / ".." / "share" / "moto-ridge" / "resources"}) {
      if (std::filesystem::is_directory(dir / "levels", ec)) return dir;
    }
  }
  return MR_RESOURCE_DIR;
}

std::filesystem::path level_file_path(int number) {
  return resource_directory() / "levels" / fmt::format("Level{}.json", number);
}

engine::ObjectTemplate load_level_template(engine::World& world, int number) {
  return load_level_template(world, number, level_file_path(number));
}

engine::ObjectTemplate load_level_template(engine::World& world, int number, const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    world.log().error("level {}: no level file at {}", number, file.string());
    return {};
  }
  const LevelReadResult read = read_level_file(file);
  if (!read) {
    world.log().error("level {} not loaded: {}", number, read.error);
    return {};
  }
  // The fingerprint of the very bytes read: a replay made on another version
  // of the level is told apart by it.
  const std::optional<std::string> bytes = engine::read_file(file, kMaxLevelFileBytes, nullptr);
  return build_level_template(*read.level, number, bytes ? engine::hex_digits(engine::fingerprint(*bytes)) : "");
}

engine::Resources::Loader level_loader(engine::World& world) {
  return [&world](std::string_view name) -> engine::ObjectTemplate {
    constexpr std::string_view prefix = "Level";
    if (name.substr(0, prefix.size()) != prefix) return {};
    const std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || digits.front() == '0' || digits.size() > 6) return {};
    int number = 0;
    const auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (err != std::errc() || end != digits.data() + digits.size()) return {};
    return load_level_template(world, number);
  };
}

}  // namespace content
