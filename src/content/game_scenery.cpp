#include "content/game_scenery.h"

#include "platform/particles.h"
#include "platform/random.h"

#include <array>
#include <cmath>
#include <string>

namespace content::scenery {
namespace {

using engine::MaterialRef;
using engine::Object;
using engine::TextureRef;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

MaterialRef sky_material(const char* name, Vec4 top, Vec4 horizon) {
  auto m = std::make_shared<engine::Material>(name, top, engine::Shading::sky_gradient);
  m->set_color2(horizon);
  return m;
}

void mesh(Object& o, engine::MeshRef m, MaterialRef material, bool shadows = false) {
  auto& r = o.add_component<engine::MeshRenderer>(std::move(m), std::move(material));
  r.cast_shadows = shadows;
}

// A far range of hills along the course, as one extruded profile.
engine::MeshRef hills(float x0, float x1, float base, float peak, std::uint32_t seed, float depth) {
  std::vector<Vec2> outline;
  outline.emplace_back(x1, base);
  outline.emplace_back(x0, base);
  engine::Random random(seed);
  for (float x = x0; x <= x1; x += 18.0f) { outline.emplace_back(x, base + peak * (0.45f + 0.55f * random.value())); }
  // The outline must run counter-clockwise: bottom right, bottom left, then
  // the ridge from left to right.
  return engine::meshes::extrude(outline, depth, 24.0f);
}

// A mountain ridge of smooth, overlapping swells (sums of slow waves).
engine::MeshRef ridge(float x0, float x1, float height, float depth) {
  std::vector<Vec2> outline{{x1, 0.0f}, {x0, 0.0f}};
  for (float x = x0; x <= x1; x += 10.0f) {
    const float h =
        0.55f + 0.25f * std::sin(x / 97.0f) + 0.14f * std::sin(x / 41.0f + 1.3f) + 0.06f * std::sin(x / 17.0f + 0.4f);
    outline.emplace_back(x, height * h);
  }
  return engine::meshes::extrude(outline, depth, 24.0f);
}

// A burst of coloured sparks, the base of both victory effects.
engine::ParticleEmitter& sparks(Object& parent, const char* name, Vec3 at, Vec4 colour, float rate, float speed) {
  Object& o = parent.scene().create(name, &parent);
  o.set_local_position(at);
  auto& e = o.add_component<engine::ParticleEmitter>();
  e.emission().rate_over_time = rate;
  e.lifetime = 1.6f;
  e.start_speed = speed;
  e.spread = 0.9f;
  e.start_size = 0.55f;
  e.end_size = 0.1f;
  e.gravity = Vec3(0, -3.5f, 0);
  e.start_color = colour;
  e.end_color = Vec4(Vec3(colour), 0.0f);
  e.max_particles = 400;
  return e;
}

}  // namespace

std::vector<MaterialRef> make_skies() {
  return {
      sky_material("sky_day", {0.22f, 0.46f, 0.86f, 1}, {0.74f, 0.86f, 0.97f, 1}),
      sky_material("sky_sunset", {0.30f, 0.22f, 0.52f, 1}, {0.99f, 0.62f, 0.34f, 1}),
      sky_material("sky_cold", {0.38f, 0.52f, 0.70f, 1}, {0.88f, 0.92f, 0.96f, 1}),
      sky_material("sky_overcast", {0.46f, 0.50f, 0.56f, 1}, {0.78f, 0.80f, 0.82f, 1}),
      sky_material("sky_dawn", {0.36f, 0.50f, 0.78f, 1}, {0.98f, 0.78f, 0.70f, 1}),
      sky_material("sky_night", {0.04f, 0.06f, 0.16f, 1}, {0.36f, 0.24f, 0.30f, 1}),
  };
}

std::vector<TextureRef> make_scenery_textures() {
  struct Set {
    const char* name;
    std::array<std::pair<Vec4, Vec4>, 6> colours;
  };
  const Set sets[] = {
      {"meadow",
       {{{{0.36f, 0.55f, 0.32f, 1}, {0.28f, 0.45f, 0.26f, 1}},
         {{0.42f, 0.62f, 0.30f, 1}, {0.30f, 0.50f, 0.22f, 1}},
         {{0.14f, 0.40f, 0.16f, 1}, {0.24f, 0.52f, 0.20f, 1}},
         {{0.52f, 0.36f, 0.20f, 1}, {0.40f, 0.26f, 0.14f, 1}},
         {{0.72f, 0.28f, 0.22f, 1}, {0.86f, 0.80f, 0.70f, 1}},
         {{0.46f, 0.34f, 0.22f, 1}, {0.36f, 0.52f, 0.24f, 1}}}}},
      {"canyon",
       {{{{0.76f, 0.48f, 0.30f, 1}, {0.62f, 0.36f, 0.22f, 1}},
         {{0.86f, 0.60f, 0.36f, 1}, {0.70f, 0.44f, 0.26f, 1}},
         {{0.30f, 0.50f, 0.28f, 1}, {0.40f, 0.60f, 0.32f, 1}},
         {{0.56f, 0.50f, 0.44f, 1}, {0.42f, 0.38f, 0.34f, 1}},
         {{0.86f, 0.72f, 0.52f, 1}, {0.76f, 0.58f, 0.40f, 1}},
         {{0.90f, 0.74f, 0.50f, 1}, {0.80f, 0.62f, 0.40f, 1}}}}},
      {"winter",
       {{{{0.86f, 0.90f, 0.96f, 1}, {0.66f, 0.72f, 0.80f, 1}},
         {{0.94f, 0.96f, 1.00f, 1}, {0.74f, 0.80f, 0.88f, 1}},
         {{0.10f, 0.30f, 0.24f, 1}, {0.20f, 0.40f, 0.34f, 1}},
         {{0.44f, 0.34f, 0.26f, 1}, {0.32f, 0.24f, 0.18f, 1}},
         {{0.50f, 0.30f, 0.22f, 1}, {0.90f, 0.92f, 0.96f, 1}},
         {{0.95f, 0.97f, 1.00f, 1}, {0.80f, 0.86f, 0.94f, 1}}}}},
  };
  std::vector<TextureRef> out;
  std::uint32_t seed = 11;
  for (const Set& set : sets) {
    for (std::size_t i = 0; i < 6; ++i) {
      const auto& [a, b] = set.colours[i];
      std::string name = std::string("Envtex_") + set.name + "_" + std::to_string(i);
      // Buildings get bricks; the rest a soft natural noise.
      out.push_back(i == 4 ? engine::textures::checker(name, a, b, 64, 8)
                           : engine::textures::noise(name, a, b, 128, 6.0f, seed++));
    }
  }
  return out;
}

std::vector<TextureRef> make_ramp_textures() {
  return {
      engine::textures::checker("M2Ramptex_meadow", {0.95f, 0.78f, 0.20f, 1}, {0.20f, 0.20f, 0.22f, 1}, 64, 16),
      engine::textures::checker("M2Ramptex_canyon", {0.86f, 0.30f, 0.18f, 1}, {0.96f, 0.92f, 0.86f, 1}, 64, 16),
      engine::textures::checker("M2Ramptex_winter", {0.20f, 0.50f, 0.90f, 1}, {0.96f, 0.96f, 0.98f, 1}, 64, 16),
  };
}

std::vector<MaterialRef> make_scenery_materials(const std::vector<TextureRef>& textures) {
  std::vector<MaterialRef> out;
  for (std::size_t i = 0; i < 6; ++i) {
    auto material = std::make_shared<engine::Material>("EnvMaterial" + std::to_string(i));
    material->set_main_texture(textures[i]);
    out.push_back(material);
  }
  return out;
}

std::vector<MaterialRef> make_ramp_materials(const std::vector<TextureRef>& ramp_textures) {
  std::vector<MaterialRef> out;
  for (int j = 0; j < 3; ++j) {
    auto material = std::make_shared<engine::Material>("M2Rampmaterial" + std::to_string(j));
    material->set_main_texture(ramp_textures[0]);
    out.push_back(material);
  }
  return out;
}

Object& build_env(engine::Scene& scene, const std::vector<MaterialRef>& env, const std::vector<MaterialRef>& ramps) {
  Object& root = scene.create("Env");
  Object& far_hills = scene.create("FarHills", &root);
  far_hills.set_position({0, -6, 120});
  mesh(far_hills, hills(-150, 900, 0, 36, 7, 20), env[0]);
  Object& near_hills = scene.create("NearHills", &root);
  near_hills.set_position({0, -4, 60});
  mesh(near_hills, hills(-120, 860, 0, 14, 3, 14), env[1]);
  Object& ground = scene.create("GroundStrip", &root);
  ground.set_position({350, -3.0f, 40});
  mesh(ground, engine::meshes::box({1100, 1, 60}, 8.0f), env[5]);

  const auto trunk = engine::meshes::cylinder(0.35f, 3.0f, 10);
  const auto crown = engine::meshes::sphere(2.2f, 12);
  const auto post = engine::meshes::box({0.3f, 1.6f, 0.3f});
  const auto rail = engine::meshes::box({8.0f, 0.2f, 0.15f});
  const auto tent = engine::meshes::wedge({6, 4, 5});
  const auto ramp = engine::meshes::wedge({8, 3, 4});
  for (int i = 0; i < 40; ++i) {
    const float x = -60.0f + static_cast<float>(i) * 22.0f;
    Object& tree = scene.create("Tree", &root);
    tree.set_position(
        {x + 7.0f * static_cast<float>((i * 7) % 3), -1.5f, 26.0f + static_cast<float>((i * 5) % 4) * 5.0f});
    mesh(tree, trunk, env[3]);
    Object& leaves = scene.create("Crown", &tree);
    leaves.set_local_position({0, 2.8f, 0});
    mesh(leaves, crown, env[2]);
    Object& fence = scene.create("Fence", &root);
    fence.set_position({x, -2.2f, 14.0f});
    mesh(fence, rail, env[3]);
    for (float dx : {-3.8f, 0.0f, 3.8f}) {
      Object& p = scene.create("Post", &fence);
      p.set_local_position({dx, 0.0f, 0.0f});
      mesh(p, post, env[3]);
    }
    if (i % 5 == 2) {
      Object& t = scene.create("Tent", &root);
      t.set_position({x + 4.0f, -0.5f, 34.0f});
      t.set_euler_degrees({0, 180, 0});
      mesh(t, tent, env[4]);
    }
    if (i % 4 == 1) {
      Object& r = scene.create("ShowRamp", &root);
      r.set_position({x + 10.0f, -1.5f, 20.0f});
      mesh(r, ramp, ramps[static_cast<std::size_t>(i / 4) % 3]);
    }
  }
  root.set_active(false);
  return root;
}

Object& build_backdrop(engine::Scene& scene) {
  Object& root = scene.create("Backdrop");
  auto far = std::make_shared<engine::Material>("backdrop_mountains", Vec4(0.46f, 0.56f, 0.68f, 1));
  far->set_main_texture(
      engine::textures::noise("backdrop_rock", {0.95f, 0.97f, 1.0f, 1}, {0.78f, 0.82f, 0.88f, 1}, 128, 6.0f, 41));
  far->set_texture_scale(0.02f);
  Object& mountains = scene.create("Mountains", &root);
  mountains.set_position({0, -10, 320});
  mesh(mountains, ridge(-500, 1600, 90, 40), far);
  auto valley = std::make_shared<engine::Material>("backdrop_valley", Vec4(0.50f, 0.62f, 0.44f, 1));
  valley->set_main_texture(
      engine::textures::noise("backdrop_fields", {0.95f, 1.0f, 0.9f, 1}, {0.72f, 0.80f, 0.66f, 1}, 128, 8.0f, 42));
  valley->set_texture_scale(0.03f);
  // Deep enough that a gap in the course shows ground far below, not sky.
  Object& floor = scene.create("Valley", &root);
  floor.set_position({500, -40.0f, 180});
  mesh(floor, engine::meshes::box({2400, 62, 280}), valley);
  return root;
}

Object& build_water(engine::Scene& scene) {
  Object& root = scene.create("Envwater");
  auto water = std::make_shared<engine::Material>("water", Vec4(0.16f, 0.46f, 0.66f, 0.92f), engine::Shading::water);
  water->set_main_texture(
      engine::textures::noise("water_ripples", {0.70f, 0.85f, 0.95f, 1}, {0.30f, 0.55f, 0.75f, 1}, 128, 8.0f, 5));
  water->set_texture_scale(0.08f);
  Object& sea = scene.create("Sea", &root);
  sea.set_position({400, -6.0f, 100});
  mesh(sea, engine::meshes::box({2400, 1, 700}), water);
  auto sand = std::make_shared<engine::Material>("island_sand", Vec4(0.92f, 0.84f, 0.62f, 1));
  for (int i = 0; i < 6; ++i) {
    Object& island = scene.create("Island", &root);
    island.set_position({-40.0f + static_cast<float>(i) * 150.0f, -7.0f, 160.0f + static_cast<float>(i % 3) * 40.0f});
    mesh(island, hills(-30, 30, 0, 10, 20u + static_cast<std::uint32_t>(i), 30), sand);
  }
  root.set_active(false);
  return root;
}

Object& build_fireworks(Object& lens) {
  Object& fireworks = lens.scene().create("victoryeffects1", &lens);
  fireworks.set_local_position({0, 0, 12});
  sparks(fireworks, "BurstA", {-4, 2, 4}, {1.0f, 0.35f, 0.25f, 1}, 110, 6);
  sparks(fireworks, "BurstB", {4, 3, 6}, {0.35f, 0.75f, 1.0f, 1}, 110, 6);
  sparks(fireworks, "BurstC", {0, 4, 8}, {1.0f, 0.85f, 0.25f, 1}, 110, 7);
  fireworks.set_active(false);
  return fireworks;
}

Object& build_spray(Object& lens) {
  Object& spray = lens.scene().create("victoryeffects2", &lens);
  spray.set_local_position({0, -2, 10});
  sparks(spray, "SprayLeft", {-5, 0, 2}, {0.75f, 0.92f, 1.0f, 1}, 160, 9);
  sparks(spray, "SprayRight", {5, 0, 2}, {0.75f, 0.92f, 1.0f, 1}, 160, 9);
  sparks(spray, "Confetti", {0, 6, 4}, {1.0f, 0.55f, 0.85f, 1}, 110, 3).gravity = Vec3(0, -1.0f, 0);
  spray.set_active(false);
  return spray;
}

}  // namespace content::scenery
