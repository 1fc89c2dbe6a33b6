/*
 * Builds the look of the Game scene: skies, scenery textures and materials, the far backdrop, the
 * meadows, the park, the coast and the two particle effects hung on the lens. Each landscape
 * builder creates a root object, gives large or specially textured pieces objects of their own,
 * gathers the small solids in a Batch, and turns that into children of the root at the end.
 * Positions come from Dice started with fixed numbers, so the order of the draws shapes the
 * layout. Two components on the backdrop then work every frame: one matches the haze to the sky,
 * the other shows the meadows while the park and the coast are both off. The backdrop, park and
 * coast must therefore exist before the meadows are built.
 */
#include "content/game_scenery.h"

#include "content/level_looks.h"
#include "content/material_art.h"
#include "content/scenery_kit.h"
#include "platform/particles.h"
#include "platform/world.h"

#include <array>
#include <cmath>
#include <string>

namespace content::scenery {
namespace {

using engine::MaterialRef;
using engine::MeshRef;
using engine::Object;
using engine::Quat;
using engine::TextureRef;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using kit::Batch;
using kit::Dice;

// Where the scenery runs along the course: past both ends of the longest level.
constexpr float kFrom = -260.0f;
// The landscape builders place things from kFrom to kTo, a strip 1560 m long. Widening it also
// lengthens their dice loops and so adds pieces at the far end.
constexpr float kTo = 1300.0f;
// The floor behind the course lies a little below it.
constexpr float kFloor = looks::kSceneryFloor;
// How far the haze reaches: things this far away take the horizon's colour.
constexpr float kHazeDistance = 720.0f;
// Far layers and floors are drawn unlit: far out of the shadows' reach and
// flat, they would take one even light anyway, which their colours carry.
// A floor faces the sun more squarely than a face towards the camera does.
constexpr engine::Shading kFlat = engine::Shading::unlit;
constexpr float kFloorLight = 1.1f;

// The top colour is the material's main colour and the horizon its second one. HorizonHaze reads
// that second colour back, so swapping the two would tint the haze with the zenith.
MaterialRef sky_material(const char* name, Vec4 top, Vec4 horizon) {
  auto m = std::make_shared<engine::Material>(name, top, engine::Shading::sky_gradient);
  m->set_color2(horizon);
  return m;
}

// The texture is plain white, so the colour alone decides the look, and unlit shading keeps it at
// full strength on faces turned from the sun.
MaterialRef glow(const char* name, Vec4 colour) {
  return kit::material(name, engine::textures::solid(name, Vec4(1.0f)), colour, 0.0f, engine::Shading::unlit);
}

MaterialRef paint(const char* name, Vec4 colour) {
  return kit::material(name, engine::textures::solid(name, Vec4(1.0f)), colour);
}

Quat yaw(float degrees) { return engine::quat_from_euler_degrees({0.0f, degrees, 0.0f}); }
Quat turn(Vec3 degrees) { return engine::quat_from_euler_degrees(degrees); }

// The position is relative to the parent. The landscape roots are never moved here, so for their
// direct children it is also the world position.
Object& part(Object& parent, const char* name, Vec3 position) {
  Object& o = parent.scene().create(name, &parent);
  o.set_local_position(position);
  return o;
}

// A burst of coloured sparks, the base of both victory effects.
engine::ParticleEmitter& sparks(Object& parent, const char* name, Vec3 at, Vec4 colour, float rate, float speed) {
  Object& o = part(parent, name, at);
  auto& e = o.add_component<engine::ParticleEmitter>();
  e.emission().rate_over_time = rate;
  e.lifetime = 1.6f;
  e.start_speed = speed;
  e.spread = 0.9f;
  e.start_size = 0.7f;
  e.end_size = 0.12f;
  e.gravity = Vec3(0, -3.5f, 0);
  e.start_color = colour;
  // Same colour with zero alpha, so a spark fades out in its own hue instead of drifting towards
  // black.
  e.end_color = Vec4(Vec3(colour), 0.0f);
  // The cap has to stay above rate times lifetime or the stream would be cut short. The strongest
  // use here is 160 a second for 1.6 s, which is 256 sparks alive at once.
  e.max_particles = 400;
  return e;
}

// --- Shared shapes --------------------------------------------------------------------

struct Shapes {
  // These meshes are made at unit size and scaled where they are placed, so a size passed with one
  // reads directly as metres: full extents for the box, radius and height for the cylinders.
  MeshRef unit_box = looks::block(Vec3(1.0f), 0.0f);
  MeshRef trunk = engine::meshes::cylinder(1.0f, 1.0f, 8);
  MeshRef crown_a = kit::blob(1.0f, 0.5f, 3u);
  MeshRef crown_b = kit::blob(1.0f, 0.6f, 7u);
  MeshRef crown_c = kit::blob(1.0f, 0.45f, 11u);
  MeshRef bush = kit::blob(1.0f, 0.7f, 17u, 10);
  MeshRef dome = engine::meshes::sphere(1.0f, 12);
  MeshRef needles = kit::cone(1.0f, 1.0f, 10);
  MeshRef drum = engine::meshes::cylinder(1.0f, 1.0f, 14);
  MeshRef gable = kit::roof(Vec3(1.0f));
};
const Shapes& shapes() {
  // Built on the first call and kept until the program ends, which is why broad_tree can hold a
  // plain reference to one of the meshes.
  static const Shapes s;
  return s;
}

void box(Batch& b, const MaterialRef& m, Vec3 centre, Vec3 size, Quat r = engine::identity_rotation()) {
  // The box is one metre along each edge, so the scale is its full size, not its half size. Its
  // texture stretches with it; use tiled() where the pattern must keep its size.
  b.add(shapes().unit_box, m, centre, r, size);
}

// A block whose texture repeats every `tile` metres on each face.
void tiled(Object& parent, const char* name, const MaterialRef& m, Vec3 centre, Vec3 size, float tile,
           Quat r = engine::identity_rotation()) {
  // The repeat is worked out for this exact size, so the block needs a mesh and an object of its
  // own instead of a scaled unit box in the batch. The floors and the sea pass a tile of 0 and
  // take their repeat from the material's texture scale.
  Object& o = part(parent, name, centre);
  o.set_local_rotation(r);
  kit::show(o, looks::block(size, tile), m);
}

// --- Trees ------------------------------------------------------------------------------

struct TreeLooks {
  MaterialRef bark;
  MaterialRef leaves;
  MaterialRef dark_leaves;
};

// A broad tree: a trunk and a crown of two or three swelling balls.
void broad_tree(Batch& b, const TreeLooks& t, Vec3 at, float height, Dice& dice) {
  // The proportions hang on the height. At 10 m the trunk is 4.5 m, r is 3.2 m and the main crown
  // is centred 6.74 m up, low enough to swallow the top of the trunk.
  const float trunk = height * 0.45f;
  // The cylinder is centred on its origin, so it is lifted by half its length to stand on the
  // ground. Its radius grows with the tree and is 0.22 m at a height of 7 m.
  b.add(shapes().trunk, t.bark, at + Vec3(0, trunk * 0.5f, 0), engine::identity_rotation(),
        {0.22f * height / 7.0f, trunk, 0.22f * height / 7.0f});
  const float r = height * 0.32f;
  const MeshRef& crown = dice.next() < 0.5f ? shapes().crown_a : shapes().crown_b;
  b.add(crown, t.leaves, at + Vec3(0, trunk + r * 0.7f, 0), yaw(dice.range(0, 360)), Vec3(r * 1.1f, r, r * 1.05f));
  b.add(shapes().crown_c, t.dark_leaves, at + Vec3(r * 0.6f, trunk + r * 0.35f, r * 0.3f), yaw(dice.range(0, 360)),
        Vec3(r * 0.7f));
  // The third ball is optional, so a tree takes four or five draws from the dice. Adding or
  // removing a draw here moves whatever the caller places after this tree.
  if (dice.next() < 0.6f) {
    b.add(shapes().crown_c, t.leaves, at + Vec3(-r * 0.55f, trunk + r * 0.45f, -r * 0.2f), yaw(dice.range(0, 360)),
          Vec3(r * 0.65f));
  }
}

// A poplar: tall and narrow.
void poplar(Batch& b, const TreeLooks& t, Vec3 at, float height, Dice& dice) {
  b.add(shapes().trunk, t.bark, at + Vec3(0, height * 0.15f, 0), engine::identity_rotation(),
        {0.18f, height * 0.3f, 0.18f});
  // Centred at 0.58 of the height with a vertical scale of 0.44, the crown starts at about 0.14,
  // well below the trunk's top at 0.3, so no gap shows between them.
  b.add(shapes().crown_b, t.dark_leaves, at + Vec3(0, height * 0.58f, 0), yaw(dice.range(0, 360)),
        Vec3(height * 0.14f, height * 0.44f, height * 0.14f));
}

// A pine: tiers of needles on a short trunk.
void pine(Batch& b, const TreeLooks& t, Vec3 at, float height) {
  b.add(shapes().trunk, t.bark, at + Vec3(0, height * 0.1f, 0), engine::identity_rotation(),
        {0.16f, height * 0.2f, 0.16f});
  // The tiers start at 0.15, 0.37 and 0.59 of the height, while the first two are 0.42 and 0.36
  // tall, so each reaches into the one above. They also narrow from 0.26 to 0.14. No dice are
  // drawn here, unlike in the other two trees.
  for (int tier = 0; tier < 3; ++tier) {
    const float f = static_cast<float>(tier);
    b.add(shapes().needles, t.dark_leaves, at + Vec3(0, height * (0.15f + 0.22f * f), 0), engine::identity_rotation(),
          Vec3(height * (0.26f - 0.06f * f), height * (0.42f - 0.06f * f), height * (0.26f - 0.06f * f)));
  }
}

// --- Sky and the far mountains --------------------------------------------------------

// Keeps the distance haze the colour of the sky's horizon, whichever sky
// the level loader picked.
class HorizonHaze : public engine::Component {
 public:
  float distance = kHazeDistance;

  // Runs in the late update, so a sky chosen during the same frame's ordinary updates is already
  // in place.
  void late_update() override {
    if (!world().has_renderer()) return;
    engine::Renderer& r = world().renderer();
    const engine::Camera* camera = r.main_camera();
    // The sky's horizon comes first, then the camera's clear colour. With neither, the present fog
    // colour is used, so the colour stays as it is and only the distance can change.
    const Vec4 horizon = r.sky() ? r.sky()->color2() : camera ? camera->clear_color : r.fog_color();
    // The fog is written only when something differs. It is stored with alpha 1, so a horizon
    // colour needs alpha 1 as well for this test to settle; the skies built here have it.
    if (horizon != r.fog_color() || r.fog_distance() != distance) r.set_fog(Vec4(Vec3(horizon), 1.0f), distance);
  }
};

// Shows mode 1's meadows whenever neither of the other modes' sceneries is up.
class MeadowSwitch : public engine::Component {
 public:
  // build_meadows fills in all three references straight after adding the component. The component
  // sits on the backdrop, which nothing here switches off, and not on the meadows it hides.
  engine::ObjectRef meadows;
  engine::ObjectRef env;
  engine::ObjectRef water;

  void late_update() override {
    if (!meadows) return;
    // A missing scenery counts as one that is not up. The test reads the objects' own active
    // flags, which is what the builders clear when they hide their roots.
    const bool other = (env && env->active_self()) || (water && water->active_self());
    // The meadows should be the opposite of the others, so equal flags mean they are in the wrong
    // state. With the park up and the meadows still showing, both are true and the meadows go off;
    // otherwise nothing is touched.
    if (meadows->active_self() == other) meadows->set_active(!other);
  }
};

}  // namespace

// The position in the list matters: build_game_scene puts entry 0, the day sky, into the renderer
// before any level is chosen.
std::vector<MaterialRef> make_skies() {
  return {
      sky_material("sky_day", {0.22f, 0.46f, 0.86f, 1}, {0.74f, 0.86f, 0.97f, 1}),
      sky_material("sky_sunset", {0.30f, 0.22f, 0.52f, 1}, {0.99f, 0.66f, 0.42f, 1}),
      sky_material("sky_cold", {0.38f, 0.52f, 0.70f, 1}, {0.86f, 0.91f, 0.96f, 1}),
      sky_material("sky_overcast", {0.46f, 0.50f, 0.56f, 1}, {0.78f, 0.80f, 0.82f, 1}),
      sky_material("sky_dawn", {0.36f, 0.50f, 0.78f, 1}, {0.98f, 0.80f, 0.72f, 1}),
      sky_material("sky_night", {0.04f, 0.06f, 0.16f, 1}, {0.30f, 0.24f, 0.34f, 1}),
  };
}

// Returns three sets of six, so the texture for slot k of set s is entry 6 * s + k: the canyon's
// steel is 6 + 3 = 9. The slots are those of make_scenery_materials, and a new texture must keep
// both the six-wide stride and the slot order.
std::vector<TextureRef> make_scenery_textures() {
  // Per set: the far and near hills' tints, the foliage, the painted steel,
  // the stands' tint and the yard's floor.
  const TextureRef sand = art::terrain_top(art::Terrain::sand);
  const TextureRef dirt = art::terrain_top(art::Terrain::dirt);
  const TextureRef snow = art::snow();
  const TextureRef leaves = art::leaves();
  const TextureRef steel = art::steel();
  const TextureRef crowd = art::crowd();
  return {
      // The meadow park: green hills, red steel, a dirt yard.
      art::hillside(art::Hillside::fields, {0.46f, 0.60f, 0.52f, 1}, {0.54f, 0.66f, 0.56f, 1}),
      art::hillside(art::Hillside::fields, {0.38f, 0.58f, 0.28f, 1}, {0.50f, 0.66f, 0.32f, 1}),
      art::tinted(leaves, {1.0f, 1.0f, 1.0f, 1}, "Envtex_meadow_2"),
      art::tinted(steel, {1.25f, 0.45f, 0.38f, 1}, "Envtex_meadow_3"),
      art::tinted(crowd, {1.0f, 1.0f, 1.0f, 1}, "Envtex_meadow_4"),
      art::tinted(dirt, {0.92f, 0.96f, 0.88f, 1}, "Envtex_meadow_5"),
      // The canyon park: red rock, olive scrub, rusty steel, a sand yard.
      art::hillside(art::Hillside::strata, {0.72f, 0.52f, 0.44f, 1}, {0.80f, 0.62f, 0.52f, 1}),
      art::hillside(art::Hillside::strata, {0.78f, 0.48f, 0.30f, 1}, {0.88f, 0.60f, 0.38f, 1}),
      art::tinted(leaves, {1.10f, 1.00f, 0.72f, 1}, "Envtex_canyon_2"),
      art::tinted(steel, {1.10f, 0.80f, 0.60f, 1}, "Envtex_canyon_3"),
      art::tinted(crowd, {1.06f, 0.98f, 0.88f, 1}, "Envtex_canyon_4"),
      art::tinted(sand, {1.02f, 0.90f, 0.74f, 1}, "Envtex_canyon_5"),
      // The winter park: snowy hills, dark pines, blue steel, a snow yard.
      art::hillside(art::Hillside::snowy, {0.80f, 0.86f, 0.94f, 1}, {0.90f, 0.94f, 0.98f, 1}),
      art::hillside(art::Hillside::snowy, {0.88f, 0.92f, 0.98f, 1}, {0.98f, 0.99f, 1.0f, 1}),
      art::tinted(leaves, {0.55f, 0.80f, 0.78f, 1}, "Envtex_winter_2"),
      art::tinted(steel, {0.55f, 0.80f, 1.30f, 1}, "Envtex_winter_3"),
      art::tinted(crowd, {0.92f, 0.96f, 1.06f, 1}, "Envtex_winter_4"),
      art::tinted(snow, {0.96f, 0.97f, 1.0f, 1}, "Envtex_winter_5"),
  };
}

std::vector<TextureRef> make_ramp_textures() {
  return {
      art::show_ramp({0.98f, 0.72f, 0.12f, 1}),
      art::show_ramp({0.88f, 0.24f, 0.16f, 1}),
      art::show_ramp({0.18f, 0.46f, 0.90f, 1}),
  };
}

// Reads textures[0] to textures[5] without a check, so the list needs at least one full set. The
// first set, the meadow park, is what the materials start with. The order of the result is fixed
// too, since build_env picks its materials by number.
std::vector<MaterialRef> make_scenery_materials(const std::vector<TextureRef>& textures) {
  // Hills and the yard lay their textures out in world metres (the far
  // ones coarser); the rest follow their meshes.
  // The hills, the stands and the floor are drawn flat (see kFlat).
  const std::array<float, 6> scale = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f / 6.0f};
  // Foliage and steel, slots 2 and 3, stay lit because they cover the pieces standing nearer the
  // course, where shading shows their form.
  const std::array<bool, 6> flat = {true, true, false, false, true, true};
  std::vector<MaterialRef> out;
  for (std::size_t i = 0; i < 6; ++i) {
    // An unlit surface gets no sunlight, so the tint stands in for it: 1.1 for the floor in slot 5
    // and 1.15 for the crowd in slot 4. The other slots keep their texture's own brightness.
    const Vec4 tint = i == 5 ? Vec4(Vec3(kFloorLight), 1.0f) : i == 4 ? Vec4(Vec3(1.15f), 1.0f) : Vec4(1.0f);
    auto material = std::make_shared<engine::Material>("EnvMaterial" + std::to_string(i), tint,
                                                       flat[i] ? kFlat : engine::Shading::lit);
    material->set_main_texture(textures[i]);
    material->set_texture_scale(scale[i]);
    out.push_back(material);
  }
  return out;
}

std::vector<MaterialRef> make_ramp_materials(const std::vector<TextureRef>& ramp_textures) {
  std::vector<MaterialRef> out;
  for (int j = 0; j < 3; ++j) {
    auto material = std::make_shared<engine::Material>("M2Rampmaterial" + std::to_string(j));
    // All three start with the first ramp texture, so only one entry of the list is needed here.
    // They are still separate materials, so one can be given another texture without changing the
    // other two.
    material->set_main_texture(ramp_textures[0]);
    out.push_back(material);
  }
  return out;
}

// This root stays active in every mode. It has to be built before the meadows, which hang their
// switch on it.
Object& build_backdrop(engine::Scene& scene) {
  Object& root = scene.create("Backdrop");
  root.add_component<HorizonHaze>();
  // Two ranges, the farther paler and higher, both dusted with snow.
  auto far = kit::material("backdrop_far_range", art::mountain_face({0.52f, 0.58f, 0.70f, 1}, {0.94f, 0.96f, 1.0f, 1}),
                           {1, 1, 1, 1});
  auto near = kit::material("backdrop_near_range",
                            art::mountain_face({0.40f, 0.48f, 0.54f, 1}, {0.90f, 0.93f, 0.98f, 1}), {1, 1, 1, 1});
  // Their feet stand just below the floors and the sea in front of them,
  // which hide what lies lower.
  kit::show(part(root, "FarRange", {0, 0, 620}), kit::ridge(kFrom - 300, kTo + 300, -4, 72, 41u, 160.0f), far);
  // The ranges overrun the strip by 200 m and 300 m, the farther one by more, because a distant
  // layer shows a wider stretch at the ends of the course. Even the far one, at 620 m plus the
  // game camera's 24 m, stays within the 720 m haze distance.
  kit::show(part(root, "Mountains", {0, 0, 480}), kit::ridge(kFrom - 200, kTo + 200, -4, 44, 43u, 120.0f), near);

  // Clouds drift high over the ranges (they stand still; the parallax moves them).
  auto cloud = kit::material("cloud", art::cloud(), {1, 1, 1, 0.96f}, 0.0f, engine::Shading::unlit);
  // Each builder starts its own Dice with its own number, so changing the draws in one leaves the
  // layouts of the others alone.
  Dice dice(5u);
  Batch clouds(400.0f);
  // Gaps of 70 to 150 m over the 1560 m strip give between 11 and 23 clouds.
  for (float x = kFrom; x < kTo; x += dice.range(70, 150)) {
    const float w = dice.range(45, 90);
    // At z 520 to 560 the clouds hang between the two ranges, so the near mountains can hide them
    // while they pass in front of the far ones.
    clouds.add(kit::card({1.0f, 1.0f}), cloud, {x, dice.range(30, 52), dice.range(520, 560)},
               engine::identity_rotation(), {w, w * dice.range(0.3f, 0.45f), 1.0f});
  }
  // The pieces gathered so far get their place in the scene here, under the root. Anything added
  // to the batch after this call would be left out.
  clouds.build(root, "Clouds");
  return root;
}

// The park and the coast are passed in only for the switch to watch. This root is left active,
// which agrees with the other two being hidden when they are built.
Object& build_meadows(engine::Scene& scene, Object& backdrop, Object& env, Object& water) {
  Object& root = scene.create("Meadows");
  auto& flip = backdrop.add_component<MeadowSwitch>();
  flip.meadows = &root;
  flip.env = &env;
  flip.water = &water;

  auto floor = kit::material("meadow_floor", art::fields(), Vec4(Vec3(kFloorLight), 1.0f), 1.0f / 36.0f, kFlat);
  auto near_hills = kit::material(
      "meadow_near_hills", art::hillside(art::Hillside::fields, {0.40f, 0.60f, 0.28f, 1}, {0.52f, 0.68f, 0.34f, 1}),
      Vec4(1.0f), 0.0f, kFlat);
  auto far_hills = kit::material(
      "meadow_far_hills", art::hillside(art::Hillside::fields, {0.48f, 0.62f, 0.56f, 1}, {0.56f, 0.68f, 0.60f, 1}),
      Vec4(1.0f), 0.0f, kFlat);
  // A plain running back to the hills (a course lower than it runs along a
  // bank of earth that the level draws).
  tiled(root, "Plain", floor, {0.5f * (kFrom + kTo), kFloor - 0.5f, 305.0f}, {kTo - kFrom + 200.0f, 1.0f, 600.0f},
        0.0f);
  // Hills stand at z 120 and 250 on the plain, which spans z 5 to 605 with its top exactly at
  // kFloor. The farther row is twice as high, so it shows over the nearer one.
  kit::show(part(root, "NearHills", {0, 0, 120}), kit::ridge(kFrom, kTo, kFloor, 10, 7u, 40.0f), near_hills);
  kit::show(part(root, "FarHills", {0, 0, 250}), kit::ridge(kFrom - 100, kTo + 100, kFloor, 20, 9u, 60.0f), far_hills);

  const TreeLooks trees{kit::material("meadow_bark", art::bark()),
                        kit::material("meadow_leaves", art::leaves(), {1.0f, 1.05f, 0.95f, 1}),
                        kit::material("meadow_leaves_dark", art::leaves(), {0.78f, 0.9f, 0.82f, 1})};
  auto barn_walls = kit::material("barn_walls", art::weatherboard(), {0.78f, 0.22f, 0.16f, 1});
  auto house_walls = kit::material("house_walls", art::weatherboard(), {0.96f, 0.92f, 0.82f, 1});
  auto roofing = kit::material("roofing", art::roof_tiles(), {0.46f, 0.30f, 0.26f, 1});
  auto slate = kit::material("slate", art::roof_tiles(), {0.40f, 0.42f, 0.46f, 1});
  auto windows = paint("meadow_windows", {0.16f, 0.20f, 0.26f, 1});
  auto silo = kit::material("silo", art::steel(), {1.0f, 1.0f, 1.02f, 1});
  auto straw =
      kit::material("straw", art::tinted(art::terrain_top(art::Terrain::sand), {1.0f, 0.92f, 0.62f, 1}, "straw"));

  Batch b;
  Dice dice(1u);
  // Woods and single trees across the near fields, thinning out with distance.
  for (float x = kFrom; x < kTo; x += dice.range(7, 22)) {
    // The distance stops at 95 m, which keeps the trees in front of the near hills at 120 m.
    // Distance, height and kind are drawn as separate statements, so their order is fixed.
    const float z = dice.range(22, 95);
    const float h = dice.range(6.5f, 11.0f);
    const float pick = dice.next();
    const Vec3 at(x, kFloor, z);
    // With evenly spread draws this gives about 55 percent broad trees, 25 percent poplars and 20
    // percent pines.
    if (pick < 0.55f) {
      broad_tree(b, trees, at, h, dice);
    } else if (pick < 0.8f) {
      poplar(b, trees, at, h * 1.3f, dice);
    } else {
      pine(b, trees, at, h * 1.1f);
    }
  }
  // Hedgerows of bushes.
  for (float x = kFrom; x < kTo; x += dice.range(90, 160)) {
    const float z = dice.range(30, 70);
    const float length = dice.range(20, 45);
    // A hedge of 20 to 45 m gets 13 to 29 bushes. The smallest is 0.9 * 1.2 = 1.08 m to either
    // side, more than half the 1.6 m step, so neighbours close up into one hedge.
    for (float s = 0.0f; s < length; s += 1.6f) {
      const float r = dice.range(0.9f, 1.4f);
      b.add(shapes().bush, trees.dark_leaves, {x + s, kFloor + r * 0.6f, z + dice.range(-0.5f, 0.5f)},
            yaw(dice.range(0, 360)), {r * 1.2f, r, r});
    }
  }
  // A farm every few hundred metres: barn, house and silo.
  for (float x = kFrom + 80.0f; x < kTo; x += dice.range(260, 380)) {
    const float z = dice.range(55, 80);
    box(b, barn_walls, {x, kFloor + 3.5f, z}, {12, 7, 9});
    // The quarter turn swaps the roof's axes: its 9.8 m lies across the barn's 9 m depth and its
    // 12.6 m along the 12 m length, leaving small eaves all round. The house roof needs no turn.
    b.add(shapes().gable, roofing, {x, kFloor + 8.5f, z}, yaw(90), {9.8f, 3.2f, 12.6f});
    // The barn's front face is at z - 4.5. This thin panel reaches from z - 4.57 to z - 4.47, so
    // it stands a little proud and does not flicker against the wall; the house windows are set
    // the same way.
    box(b, windows, {x - 2.0f, kFloor + 2.3f, z - 4.52f}, {3.2f, 4.6f, 0.1f});
    const float hx = x + 16.0f;
    box(b, house_walls, {hx, kFloor + 3.0f, z + 4}, {9, 6, 7});
    b.add(shapes().gable, slate, {hx, kFloor + 7.4f, z + 4}, engine::identity_rotation(), {9.8f, 2.8f, 7.6f});
    for (float wx : {-2.5f, 2.5f}) box(b, windows, {hx + wx, kFloor + 3.4f, z + 0.46f}, {1.3f, 1.5f, 0.1f});
    b.add(shapes().drum, silo, {x - 10.0f, kFloor + 6.0f, z + 2}, engine::identity_rotation(), {2.2f, 12.0f, 2.2f});
    // The dome is centred on the silo's top at 12 m, so its lower half is hidden inside and only a
    // 1.4 m cap shows.
    b.add(shapes().dome, silo, {x - 10.0f, kFloor + 12.0f, z + 2}, engine::identity_rotation(), {2.2f, 1.4f, 2.2f});
    // Round bales in the field beside it.
    for (int i = 0; i < 5; ++i) {
      // Turned 90 degrees about x, the drum lies on its side. Its radius is 0.8 m, so a centre 0.8
      // m up rests it on the field.
      b.add(shapes().drum, straw, {x + 30.0f + 4.0f * static_cast<float>(i), kFloor + 0.8f, z - 12 + dice.range(-3, 3)},
            turn({90, dice.range(0, 40), 0}), {0.8f, 1.3f, 0.8f});
    }
  }
  b.build(root, "Scenery");
  return root;
}

// Needs the six materials of make_scenery_materials in their order and at least three ramp
// materials; neither list is checked.
Object& build_env(engine::Scene& scene, const std::vector<MaterialRef>& env, const std::vector<MaterialRef>& ramps) {
  Object& root = scene.create("Env");
  // The yard's floor, the hills around the park, then what stands in it.
  tiled(root, "YardFloor", env[5], {0.5f * (kFrom + kTo), kFloor - 0.5f, 205.0f}, {kTo - kFrom + 200.0f, 1.0f, 400.0f},
        0.0f);
  kit::show(part(root, "NearHills", {0, 0, 170}), kit::ridge(kFrom, kTo, kFloor, 10, 3u, 40.0f), env[1]);
  kit::show(part(root, "FarHills", {0, 0, 300}), kit::ridge(kFrom - 100, kTo + 100, kFloor, 24, 5u, 60.0f), env[0]);

  auto lamp = glow("floodlight", {1.0f, 0.97f, 0.84f, 1});
  auto rubber = paint("tyre_rubber", {0.10f, 0.10f, 0.11f, 1});
  const TextureRef steel = art::steel();
  // Containers, flags, lamps and tyres have materials of their own, so changing the textures in
  // env leaves their colours alone.
  const std::array<MaterialRef, 4> containers = {kit::material("container_red", steel, {1.25f, 0.42f, 0.34f, 1}),
                                                 kit::material("container_blue", steel, {0.50f, 0.75f, 1.30f, 1}),
                                                 kit::material("container_green", steel, {0.62f, 1.10f, 0.66f, 1}),
                                                 kit::material("container_orange", steel, {1.40f, 0.85f, 0.40f, 1})};
  const std::array<MaterialRef, 4> flags = {
      paint("flag_red", {0.90f, 0.18f, 0.14f, 1}), paint("flag_yellow", {0.98f, 0.80f, 0.16f, 1}),
      paint("flag_blue", {0.16f, 0.42f, 0.90f, 1}), paint("flag_white", {0.96f, 0.96f, 0.94f, 1})};
  // Trunks share slot 3 with the steelwork, and both crown shades share slot 2, so the trees
  // change along with the rest of a set.
  const TreeLooks trees{env[3], env[2], env[2]};

  Batch b;
  Dice dice(2u);
  // Grandstands full of people, roofed, one every stretch of the course.
  for (float x = kFrom + 40.0f; x < kTo; x += dice.range(150, 210)) {
    const float z = 72.0f;
    const float length = dice.range(34, 48);
    box(b, env[3], {x, kFloor + 5.5f, z + 5.5f}, {length + 1, 12, 0.6f});  // back wall
    // The negative turn about x raises the far edge, so the crowd slopes up away from the course:
    // the 11 m slab climbs from about 0.6 m to 7.4 m above the floor, in front of the back wall.
    tiled(root, "Stand", env[4], {x, kFloor + 4.0f, z}, {length, 0.5f, 11.0f}, 4.0f, turn({-38, 0, 0}));
    box(b, env[3], {x, kFloor + 11.8f, z + 1.5f}, {length + 2, 0.5f, 10.0f}, turn({8, 0, 0}));  // roof
    // Five posts, at the ends and the quarters. The extra 0.1 absorbs rounding in the repeated
    // addition, which could otherwise drop the last post.
    for (float px = -length * 0.5f; px <= length * 0.5f + 0.1f; px += length / 4.0f) {
      box(b, env[3], {x + px, kFloor + 6.0f, z - 3.0f}, {0.4f, 12.0f, 0.4f});
    }
    for (int i = 0; i < 6; ++i) {  // pennants along the roof
      // Each pennant sits in the middle of a sixth of the roof: for a length of 36 m that is -15,
      // -9, -3, 3, 9 and 15 m from the centre. The four colours repeat from the fifth on.
      box(b, flags[static_cast<std::size_t>(i) % flags.size()],
          {x - length * 0.5f + length * (static_cast<float>(i) + 0.5f) / 6.0f, kFloor + 13.4f, z - 3.2f},
          {1.6f, 1.0f, 0.05f});
    }
  }
  // Floodlight towers.
  for (float x = kFrom; x < kTo; x += 115.0f) {
    // The towers use a fixed 115 m step and no dice, so changing their number does not move the
    // pieces placed after them.
    const float z = 32.0f;
    box(b, env[3], {x, kFloor + 12.0f, z}, {0.6f, 24.0f, 0.6f});
    box(b, env[3], {x, kFloor + 24.2f, z}, {4.2f, 0.4f, 0.4f});
    for (float lx : {-1.4f, 0.0f, 1.4f}) box(b, lamp, {x + lx, kFloor + 25.0f, z - 0.3f}, {1.1f, 1.1f, 0.25f});
  }
  // Show ramps and, now and then, a loop.
  for (float x = kFrom + 100.0f; x < kTo; x += dice.range(170, 240)) {
    // Multiplying by 2.99 and not by 3 keeps the index at 2 or less even for a draw of exactly 1.
    // The container pick uses 3.99 for its four colours in the same way.
    const MaterialRef& deck = ramps[static_cast<std::size_t>(dice.next() * 2.99f)];
    const float z = 24.0f;
    tiled(root, "ShowRamp", deck, {x, kFloor + 1.8f, z}, {9, 3.6f, 5}, 2.0f);
    // The deck covers x - 4.5 to x + 4.5 and each 9 m ramp is centred 9 m away, so they meet edge
    // to edge. Changing one length means changing the offsets too. The landing is the same ramp
    // turned half round.
    Object& kicker = part(root, "Kicker", {x - 9.0f, kFloor + 1.8f, z});
    kit::show(kicker, looks::ramp({9, 3.6f, 5}, 2.0f), deck);
    Object& landing = part(root, "Landing", {x + 9.0f, kFloor + 1.8f, z});
    landing.set_local_rotation(yaw(180));
    kit::show(landing, looks::ramp({9, 3.6f, 5}, 2.0f), deck);
  }
  for (float x = kFrom + 200.0f; x < kTo; x += dice.range(300, 420)) {
    const MaterialRef& deck = ramps[static_cast<std::size_t>(dice.next() * 2.99f)];
    const float z = 80.0f;
    // The centre height is the ring's 7.5 m radius plus the tube's 0.7 m, so the loop just touches
    // the floor; the low box below hides the contact.
    Object& loop = part(root, "Loop", {x, kFloor + 8.2f, z});
    kit::show(loop, engine::meshes::torus(7.5f, 0.7f, 40, 10), deck);
    box(b, env[3], {x, kFloor + 0.4f, z}, {10, 0.8f, 4});
  }
  // Stacks of containers and tyres, trees beyond the stands.
  for (float x = kFrom; x < kTo; x += dice.range(45, 90)) {
    const float z = dice.range(44, 56);
    // One to three containers, as the product stays below 3 before it is cut to a whole number.
    const int high = 1 + static_cast<int>(dice.next() * 2.99f);
    for (int level = 0; level < high; ++level) {
      const MaterialRef& c = containers[static_cast<std::size_t>(dice.next() * 3.99f)];
      // Levels rise by 2.62 m for containers 2.6 m high, a 2 cm gap that keeps the touching faces
      // from coinciding.
      tiled(root, "Container", c, {x + dice.range(-1.5f, 1.5f), kFloor + 1.3f + 2.62f * static_cast<float>(level), z},
            {6.1f, 2.6f, 2.45f}, 2.0f, yaw(dice.range(-4, 4)));
    }
    for (int t = 0; t < 5; ++t) {
      // The ring is built upright, so a quarter turn lays it flat. A tyre is 0.4 m thick and the
      // step is 0.38 m, so the stack closes without gaps.
      b.add(engine::meshes::torus(0.42f, 0.2f, 16, 8), rubber,
            {x + 6.0f, kFloor + 0.2f + 0.38f * static_cast<float>(t), z - 3.0f}, turn({90, 0, 0}));
    }
  }
  for (float x = kFrom; x < kTo; x += dice.range(14, 30)) {
    broad_tree(b, trees, {x, kFloor, dice.range(95, 140)}, dice.range(7, 11), dice);
  }
  b.build(root, "Park");
  // Built complete and then hidden, so switching modes only has to change this flag. MeadowSwitch
  // reads the same flag.
  root.set_active(false);
  return root;
}

Object& build_water(engine::Scene& scene) {
  Object& root = scene.create("Envwater");
  auto water = kit::material("water", art::ripples(), {0.20f, 0.46f, 0.62f, 1.0f}, 0.08f, engine::Shading::water);
  // The surface is at y -6: centre -6.5 plus half of the 1 m thickness. The sea spans z -70 to
  // 930, so it also runs under the lane and the game camera. The boats and shores below are placed
  // against that level.
  tiled(root, "Sea", water, {0.5f * (kFrom + kTo), -6.5f, 430.0f}, {kTo - kFrom + 1000.0f, 1.0f, 1000.0f}, 0.0f);

  auto cliffs = kit::material("coast_cliffs",
                              art::hillside(art::Hillside::strata, {0.52f, 0.50f, 0.48f, 1}, {0.64f, 0.62f, 0.58f, 1}));
  auto far_coast = kit::material(
      "coast_far", art::hillside(art::Hillside::fields, {0.46f, 0.60f, 0.54f, 1}, {0.56f, 0.66f, 0.58f, 1}));
  auto sand = kit::material("island_sand",
                            art::hillside(art::Hillside::scrub, {0.90f, 0.80f, 0.58f, 1}, {0.96f, 0.88f, 0.68f, 1}));
  // The foot lies at -7, a metre under the surface, so the water draws the shoreline. The islands
  // go down to -8 for the same reason.
  kit::show(part(root, "FarCoast", {0, 0, 400}), kit::ridge(kFrom - 100, kTo + 100, -7, 26, 13u, 50.0f), far_coast);

  const TreeLooks palms{kit::material("palm_bark", art::bark(), {1.2f, 1.1f, 0.9f, 1}),
                        kit::material("palm_leaves", art::leaves(), {0.9f, 1.1f, 0.8f, 1}),
                        kit::material("palm_leaves_dark", art::leaves(), {0.7f, 0.9f, 0.7f, 1})};
  auto hull_white = paint("hull_white", {0.95f, 0.95f, 0.93f, 1});
  auto hull_red = paint("hull_red", {0.78f, 0.16f, 0.12f, 1});
  auto hull_blue = paint("hull_blue", {0.14f, 0.28f, 0.58f, 1});
  auto sailcloth = paint("sailcloth", {0.98f, 0.97f, 0.92f, 1});
  auto tower_white = kit::material("lighthouse_white", art::stone_blocks(), {1.35f, 1.35f, 1.35f, 1});
  auto tower_red = paint("lighthouse_red", {0.80f, 0.14f, 0.12f, 1});
  auto beacon = glow("lighthouse_lamp", {1.0f, 0.92f, 0.55f, 1});

  Batch b;
  Dice dice(3u);
  // Islands across the bay, some with palms, some bare rock with a lighthouse.
  int island = 0;
  for (float x = kFrom; x < kTo; x += dice.range(120, 220), ++island) {
    const float z = dice.range(150, 240);
    const float length = dice.range(50, 110);
    // Islands 2, 5, 8 and so on are rock with a lighthouse, the others sand with palms. The count
    // also changes the number given to the ridge, so the outlines differ.
    const bool rocky = island % 3 == 2;
    Object& isle = part(root, "Island", {0, 0, z});
    kit::show(isle, kit::ridge(x, x + length, -8, rocky ? 14 : 8, 20u + static_cast<std::uint32_t>(island), 30.0f),
              rocky ? cliffs : sand);
    if (rocky) {
      const float lx = x + length * 0.5f;
      // The tower stands on an assumed height of 5 m, not one measured from the ridge. From there
      // the shaft runs to 19 m, the lamp is centred at 20 m and the cap starts at the lamp's top,
      // 20.9 m.
      const float top = 5.0f;
      b.add(shapes().drum, tower_white, {lx, top + 7.0f, z - 2}, engine::identity_rotation(), {1.6f, 14.0f, 1.6f});
      for (float band : {3.0f, 8.0f}) {
        // A radius 3 cm larger than the shaft's keeps the red bands outside the white wall.
        b.add(shapes().drum, tower_red, {lx, top + band, z - 2}, engine::identity_rotation(), {1.63f, 1.6f, 1.63f});
      }
      b.add(shapes().drum, beacon, {lx, top + 15.0f, z - 2}, engine::identity_rotation(), {1.1f, 1.8f, 1.1f});
      b.add(shapes().needles, tower_red, {lx, top + 15.9f, z - 2}, engine::identity_rotation(), {1.5f, 1.6f, 1.5f});
    } else {
      for (int p = 0; p < 3; ++p) {
        // Palms stand at a quarter, half and three quarters of the island's length, 4 m in front
        // of its ridge line.
        const Vec3 at(x + length * (0.25f + 0.25f * static_cast<float>(p)), 0.0f, z - 4.0f);
        const float lean = dice.range(-12, 12);
        b.add(shapes().trunk, palms.bark, at + Vec3(0, 3.5f, 0), turn({0, 0, lean}), {0.25f, 7.0f, 0.25f});
        // A positive turn about z tips the trunk's top towards -x, hence the minus sign. For a
        // lean of 12 degrees the crown moves about 1.46 m.
        const Vec3 crown = at + Vec3(-std::sin(glm::radians(lean)) * 7.0f, 7.2f, 0);
        for (int f = 0; f < 5; ++f) {
          // Five flattened blobs share one centre and are turned 72 degrees apart to form the
          // fronds, alternating between the two leaf shades.
          b.add(shapes().crown_c, f % 2 ? palms.leaves : palms.dark_leaves, crown,
                turn({dice.range(-25, 25), 72.0f * static_cast<float>(f), dice.range(-30, -15)}), {2.6f, 0.35f, 0.9f});
        }
      }
    }
  }
  // Boats at anchor and under sail.
  const MeshRef hull =
      engine::meshes::extrude({{-3.2f, -0.6f}, {2.6f, -0.6f}, {3.8f, 0.7f}, {-3.6f, 0.7f}}, 2.2f, 2.0f);
  const MeshRef sail = engine::meshes::extrude({{0.0f, 0.0f}, {3.2f, 0.0f}, {0.0f, 7.0f}}, 0.05f, 0.0f);
  const std::array<MaterialRef, 3> hulls = {hull_white, hull_red, hull_blue};
  for (float x = kFrom; x < kTo; x += dice.range(45, 110)) {
    const float z = dice.range(60, 170);
    const MaterialRef& h = hulls[static_cast<std::size_t>(dice.next() * 2.99f)];
    const float face = dice.next() < 0.5f ? 0.0f : 180.0f;
    // The hull's bottom is 0.6 m below its origin, so at -5.6 it reaches -6.2 and sits 0.2 m deep
    // in the water.
    b.add(hull, h, {x, -5.6f, z}, yaw(face));
    box(b, hull_white, {x - 0.6f, -4.4f, z}, {2.0f, 1.2f, 1.6f});
    b.add(shapes().trunk, hull_white, {x + 0.4f, -1.2f, z}, engine::identity_rotation(), {0.08f, 8.0f, 0.08f});
    // The sail takes the same facing as the hull, so the two turn round together.
    b.add(sail, sailcloth, {x + 0.5f, -4.6f, z}, yaw(face));
  }
  b.build(root, "Coast");
  root.set_active(false);
  return root;
}

Object& build_fireworks(Object& lens) {
  // Far enough in front of the narrow lens that whole bursts are in view.
  Object& fireworks = part(lens, "victoryeffects1", {0, 0, 32});
  // The effect is a child of the lens and stays in view as the camera moves. At 32 m the game's 19
  // degree lens shows about 10.7 m of height, so the bursts, 3 to 4 m above the centre, begin
  // inside the picture.
  sparks(fireworks, "BurstA", {-7, 3, 0}, {1.0f, 0.35f, 0.25f, 1}, 110, 7);
  sparks(fireworks, "BurstB", {7, 4, 4}, {0.35f, 0.75f, 1.0f, 1}, 110, 7);
  sparks(fireworks, "BurstC", {0, 3.5f, 8}, {1.0f, 0.85f, 0.25f, 1}, 110, 8);
  // Hidden until the game switches it on; the spray below is left the same way.
  fireworks.set_active(false);
  return fireworks;
}

Object& build_spray(Object& lens) {
  // Placed 3 m under the centre of a view about 8.7 m high at this distance, so the jets rise from
  // near the lower edge.
  Object& spray = part(lens, "victoryeffects2", {0, -3, 26});
  sparks(spray, "SprayLeft", {-6, 0, 0}, {0.75f, 0.92f, 1.0f, 1}, 160, 9);
  sparks(spray, "SprayRight", {6, 0, 0}, {0.75f, 0.92f, 1.0f, 1}, 160, 9);
  // Starts high, 3 m above the centre of the view, and slowly; replacing the usual pull of 3.5
  // with 1 lets the confetti float down while the jets beside it fall quickly.
  sparks(spray, "Confetti", {0, 6, 2}, {1.0f, 0.55f, 0.85f, 1}, 110, 3).gravity = Vec3(0, -1.0f, 0);
  spray.set_active(false);
  return spray;
}

}  // namespace content::scenery
