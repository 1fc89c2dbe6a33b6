#include "content/level_builder.h"

#include "content/level_looks.h"
#include "content/level_props.h"
#include "game_flow/game_modes.h"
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

// Meshes of the same shape, size and texture tile are made once per template.
using MeshKey = std::tuple<int, float, float, float, float>;
using MeshCache = std::map<MeshKey, MeshRef>;

MeshRef cached(MeshCache& cache, int shape, Vec3 size, float tile) {
  auto& slot = cache[{shape, size.x, size.y, size.z, tile}];
  if (!slot) {
    switch (shape) {
      case 0: slot = looks::block(size, tile); break;
      case 1: slot = looks::ramp(size, tile); break;
      case 3: slot = looks::crown(size); break;
      default: slot = engine::meshes::cylinder(size.x * 0.5f, size.y, 20); break;
    }
  }
  return slot;
}

// --- Building -----------------------------------------------------------------------------

// A drawn part of a piece that is an object of its own.
struct NamedPart {
  std::string name;
  Vec3 position{0.0f};  // in the piece's frame
  looks::Part part;
};

// A level object with the meshes it needs, made once per template.
struct Piece {
  const LevelObject* data = nullptr;
  MeshRef mesh;                  // what it collides with (and shows, unless it has parts)
  std::vector<NamedPart> parts;  // what shows instead, each an object below it
  std::vector<Piece> children;
};

struct Prepared {
  LevelData level;
  std::vector<Piece> pieces;
};

Piece prepare(const LevelObject& o, MeshCache& cache) {
  Piece piece;
  piece.data = &o;
  const float tile = looks::texture_tile(o.material);
  switch (level_kind_info(o.kind).mesh) {
    case LevelMesh::box: {
      // Boxes of leaves and bark are a tree's crown and trunk: drawn round,
      // they keep their box colliders.
      const int shape = o.material == "leaves" ? 3 : o.material == "bark" ? 2 : 0;
      piece.mesh = cached(cache, shape, o.size, tile);
      break;
    }
    case LevelMesh::wedge: piece.mesh = cached(cache, 1, o.size, tile); break;
    case LevelMesh::barrel: piece.mesh = cached(cache, 2, o.size, 0.0f); break;
    case LevelMesh::profile: {
      const std::vector<Vec2> outline = ground_outline(o.points, o.bottom, o.round);
      piece.mesh = engine::meshes::extrude(outline, o.depth, tile);
      // Riding ground shows a surface and an edge over deep earth; decks of
      // wood or metal show as the slabs they are.
      if (const auto terrain = looks::terrain_of(o.material)) {
        const std::vector<Vec2> top = looks::profile_top(outline);
        looks::GroundLooks g = looks::ground_looks(top, o.depth, *terrain);
        piece.parts.push_back({"Turf", Vec3(0.0f), std::move(g.turf)});
        piece.parts.push_back({"Lip", Vec3(0.0f), std::move(g.lip)});
        piece.parts.push_back({"Earth", Vec3(0.0f), std::move(g.earth)});
        piece.parts.push_back({"Ends", Vec3(0.0f), std::move(g.ends)});
      }
      break;
    }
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
      if (piece.parts.empty()) draw(o, piece.mesh, d.material);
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
  // Drawn parts come after the file's own children, which keep their places.
  for (const NamedPart& p : piece.parts) {
    auto& r = child(o, p.name, p.position).add_component<engine::MeshRenderer>(p.part.mesh, p.part.material);
    r.cast_shadows = p.part.casts_shadows;
  }
}

// --- The course as a whole -------------------------------------------------------

// A top-level ground profile as it lies in the level (unturned ones only).
struct Bank {
  const LevelObject* ground;
  Vec2 first;  // its top's ends, world axes
  Vec2 last;
};

std::vector<Bank> banks_of(const LevelData& level) {
  std::vector<Bank> banks;
  for (const LevelObject& o : level.objects) {
    if (o.kind != LevelKind::ground || o.points.empty() || o.rotation_degrees != Vec3(0.0f)) continue;
    const Vec2 at(o.position.x, o.position.y);
    banks.push_back({&o, o.points.front() + at, o.points.back() + at});
  }
  return banks;
}

// The height of the highest ground surface at `x`, if any ground lies there.
std::optional<float> surface_at(const std::vector<Bank>& banks, float x) {
  std::optional<float> best;
  for (const Bank& b : banks) {
    if (x < b.first.x || x > b.last.x) continue;
    const Vec2 at(b.ground->position.x, b.ground->position.y);
    const auto& p = b.ground->points;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      const Vec2 a = p[i] + at, c = p[i + 1] + at;
      if (x < a.x || x > c.x) continue;
      const float t = c.x > a.x ? (x - a.x) / (c.x - a.x) : 0.0f;
      const float y = a.y + (c.y - a.y) * t;
      if (!best || y > *best) best = y;
    }
  }
  return best;
}

// A crash zone under a gap between two banks of earth gets the back wall of
// its cleft, so the gap shows as a pit going down into the dark rather than
// as a window onto the scenery below.
void add_pit(const LevelObject& zone, const std::vector<Bank>& banks, const LevelLook& look, Piece& piece) {
  if (zone.rotation_degrees != Vec3(0.0f)) return;
  const float reach = 1.5f;  // a zone's ends may lie a little short of its banks
  const float x0 = zone.position.x - zone.size.x * 0.5f - reach;
  const float x1 = zone.position.x + zone.size.x * 0.5f + reach;
  const Bank* left = nullptr;
  const Bank* right = nullptr;
  for (const Bank& b : banks) {
    if (b.last.x >= x0 && b.last.x <= zone.position.x && (!left || b.last.x > left->last.x)) left = &b;
    if (b.first.x <= x1 && b.first.x >= zone.position.x && (!right || b.first.x < right->first.x)) right = &b;
  }
  if (!left || !right || right->first.x <= left->last.x) return;
  auto terrain = looks::terrain_of(left->ground->material);
  if (!terrain) terrain = looks::terrain_of(right->ground->material);
  if (!terrain) terrain = looks::terrain_of(look.ground);
  if (!terrain) return;
  const float back = std::min(left->ground->position.z + left->ground->depth * 0.5f,
                              right->ground->position.z + right->ground->depth * 0.5f);
  piece.parts.push_back({"PitWall", -zone.position, looks::pit_wall(left->last, right->first, back, *terrain)});
}

// A profile that dips below the scenery's floor runs along a bank of earth
// behind it, where the floor would otherwise end in the open.
void add_cutting(const LevelObject& ground, Piece& piece) {
  const auto terrain = looks::terrain_of(ground.material);
  if (!terrain || ground.rotation_degrees != Vec3(0.0f)) return;
  // The profile's top in the level, where the floor lies.
  std::vector<Vec2> top = looks::profile_top(ground_outline(ground.points, ground.bottom, ground.round));
  const Vec2 at(ground.position.x, ground.position.y);
  for (Vec2& p : top) p += at;
  looks::Cutting c = looks::cutting(top, ground.depth, *terrain);
  if (c.bank.mesh->indices.empty()) return;
  const Vec3 back(-ground.position.x, -ground.position.y, 0.0f);
  piece.parts.push_back({"Cutting", back, std::move(c.bank)});
  piece.parts.push_back({"CuttingEdge", back, std::move(c.edge)});
}

void add_finish_gate(const LevelObject& finish, const std::vector<Bank>& banks, Piece& piece) {
  const float ground = surface_at(banks, finish.position.x).value_or(finish.position.y - finish.size.y * 0.5f);
  for (looks::GatePart& g : looks::finish_gate(finish.position.y - ground, finish.size.z)) {
    piece.parts.push_back({g.name, g.position, looks::Part{std::move(g.mesh), std::move(g.material), true}});
  }
}

}  // namespace

engine::MaterialRef level_material(std::string_view name) { return looks::palette_material(name); }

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
  // The coast's gaps are open water; elsewhere a gap is a cleft in the earth.
  const bool open_water = modes::mode_of_level(number) == modes::Mode::three;
  const std::vector<Bank> banks = banks_of(prepared->level);
  for (std::size_t i = 0; i < prepared->pieces.size(); ++i) {
    const LevelObject& o = prepared->level.objects[i];
    if (o.kind == LevelKind::ground && !open_water) add_cutting(o, prepared->pieces[i]);
    if (o.kind != LevelKind::trigger) continue;
    if (o.tag == "Finish") add_finish_gate(o, banks, prepared->pieces[i]);
    if (o.tag == "Untagged" && !open_water) add_pit(o, banks, prepared->level.look, prepared->pieces[i]);
  }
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
