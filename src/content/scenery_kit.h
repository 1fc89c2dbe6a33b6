// Tools for building the scenery of the modes cheaply: shapes made in code
// (lumpy crowns, cones, ridges of hills, roofs) and a batch that merges
// many placed shapes into one mesh per material and stretch of course, so a
// field of trees costs a handful of draw calls and what lies outside the
// view is culled a stretch at a time.
#pragma once

#include "platform/render.h"
#include "platform/scene.h"

#include <cstdint>
#include <map>
#include <vector>

namespace content::kit {

/// A ball of leaves: a sphere of `radius` whose surface swells and dips
/// (by up to `lumpiness` of the radius), the same for the same `seed`.
engine::MeshRef blob(float radius, float lumpiness, std::uint32_t seed, int segments = 12);
/// A cone along y from its base (y 0) to its tip (y `height`).
engine::MeshRef cone(float radius, float height, int segments = 12);
/// A roof: a triangular prism along z, `size` its bounding box, ridge at the top.
engine::MeshRef roof(engine::Vec3 size);
/// A range of hills seen from the front, from x0 to x1: smooth swells from
/// `base` up to at most `base + height`, its face towards the camera (-z)
/// reaching 3 m below `base` (stand it on a floor at `base`). u runs along it in metres / `tile`; v from
/// the highest the range can reach (0) down to `base` (1).
engine::MeshRef ridge(float x0, float x1, float base, float height, std::uint32_t seed, float tile);
/// A bank of earth facing -z from x0 to x1, from `top` down to
/// `top - depth`, its texture once down it and every `tile` metres along
/// it (the earth layout of material_art.h).
engine::MeshRef bank(float x0, float x1, float top, float depth, float tile);
/// A flat rectangle facing -z (the camera), centred on the origin, `size`
/// wide and high, its texture once across it.
engine::MeshRef card(engine::Vec2 size);

/// Placed shapes gathered into one mesh per material for every `stretch`
/// metres of x. Add shapes, then build() the objects.
class Batch {
 public:
  explicit Batch(float stretch = 150.0f) : stretch_(stretch) {}

  /// Adds `mesh` placed at `position`, turned by `rotation`, scaled by `scale`.
  void add(const engine::MeshRef& mesh, const engine::MaterialRef& material, engine::Vec3 position,
           engine::Quat rotation = engine::identity_rotation(), engine::Vec3 scale = engine::Vec3(1.0f));

  /// One object under `parent` per material and stretch, each with one
  /// mesh, casting no shadows. The batch is empty afterwards.
  void build(engine::Object& parent, const char* name);

 private:
  struct Key {
    int stretch;
    const engine::Material* material;
    bool operator<(const Key& o) const { return stretch != o.stretch ? stretch < o.stretch : material < o.material; }
  };
  struct Slot {
    engine::MaterialRef material;
    std::shared_ptr<engine::Mesh> mesh;
  };
  float stretch_;
  std::map<Key, Slot> slots_;
};

/// Adds a MeshRenderer that casts no shadows (scenery is far from the
/// shadows' reach).
void show(engine::Object& o, engine::MeshRef mesh, engine::MaterialRef material);

/// A material with `texture` tinted `tint`; `scale` lays the texture out in
/// world metres (0: the mesh's own coordinates).
engine::MaterialRef material(const char* name, engine::TextureRef texture, engine::Vec4 tint = engine::Vec4(1.0f),
                             float scale = 0.0f, engine::Shading shading = engine::Shading::lit);

/// A repeatable random sequence for placing scenery.
class Dice {
 public:
  explicit Dice(std::uint32_t seed) : state_(seed * 2654435761u + 1u) {}
  float next();                                                        ///< in [0, 1)
  float range(float lo, float hi) { return lo + (hi - lo) * next(); }  ///< in [lo, hi)

 private:
  std::uint32_t state_;
};

}  // namespace content::kit
