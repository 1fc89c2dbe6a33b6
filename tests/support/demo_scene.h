// A small course to look at and to measure drawing with: ground, a ramp,
// boxes, water, a smoking emitter, the sky and the sun, seen from the side
// as the ride camera sees it. Not a scene of the game.
#pragma once

#include "platform/particles.h"
#include "platform/render.h"
#include "platform/world.h"

#include <string>

namespace testing_support {

struct DemoScene {
  engine::Object* camera = nullptr;
  engine::Object* sun = nullptr;
  engine::Object* red_box = nullptr;  ///< in the middle of the view, 6 m ahead
  engine::MaterialRef ground;         ///< green, lit, textured in world metres
  engine::MaterialRef crate;          ///< shared by the two crates
  engine::MaterialRef sky;            ///< blue at the top, pale at the horizon
  static constexpr engine::Vec4 kSkyTop{0.20f, 0.45f, 0.85f, 1.0f};
  static constexpr engine::Vec4 kSkyHorizon{0.80f, 0.88f, 0.95f, 1.0f};
  static constexpr engine::Vec4 kGround{0.30f, 0.60f, 0.25f, 1.0f};
  static constexpr engine::Vec4 kRed{0.90f, 0.15f, 0.10f, 1.0f};
};

/// Builds the course into `world` (which needs a renderer installed).
/// `extra_boxes` adds a row of further scenery, for heavier frames.
inline DemoScene build_demo_scene(engine::World& world, int extra_boxes = 0) {
  using namespace engine;
  DemoScene d;
  Scene& scene = world.scene();
  Renderer& r = world.renderer();

  d.sky = std::make_shared<Material>("Sky", DemoScene::kSkyTop, Shading::sky_gradient);
  d.sky->set_color2(DemoScene::kSkyHorizon);
  r.set_sky(d.sky);
  r.set_ambient_light(Vec3(0.35f, 0.38f, 0.45f));

  d.camera = &scene.create("PlayerCamera");
  d.camera->set_position(Vec3(0.0f, 2.0f, -12.0f));
  d.camera->add_component<Camera>();

  d.sun = &scene.create("Sun");
  d.sun->set_euler_degrees(Vec3(50.0f, -30.0f, 0.0f));
  d.sun->add_component<Light>();

  d.ground = std::make_shared<Material>("Ground", DemoScene::kGround);
  d.ground->set_main_texture(textures::noise("grass", Vec4(0.85f, 0.85f, 0.85f, 1.0f), Vec4(1.0f), 128, 8.0f, 3));
  d.ground->set_texture_scale(0.25f);
  Object& ground = scene.create("Ground");
  ground.set_position(Vec3(20.0f, -1.0f, 0.0f));
  ground.add_component<MeshRenderer>(meshes::box(Vec3(200.0f, 2.0f, 12.0f)), d.ground);

  auto ramp_material = std::make_shared<Material>("Ramp", Vec4(0.75f, 0.6f, 0.4f, 1.0f));
  Object& ramp = scene.create("Ramp");
  ramp.set_position(Vec3(-6.0f, 0.75f, 0.0f));
  ramp.add_component<MeshRenderer>(meshes::wedge(Vec3(5.0f, 1.5f, 3.0f)), ramp_material);

  auto red = std::make_shared<Material>("Red", DemoScene::kRed, Shading::unlit);
  d.red_box = &scene.create("RedBox");
  d.red_box->set_position(Vec3(0.0f, 2.0f, -6.0f));
  d.red_box->add_component<MeshRenderer>(meshes::box(Vec3(1.0f)), red);

  d.crate = std::make_shared<Material>("Crate", Vec4(1.0f));
  d.crate->set_main_texture(textures::checker("crate", Vec4(0.7f, 0.5f, 0.3f, 1.0f), Vec4(0.5f, 0.35f, 0.2f, 1.0f)));
  for (int i = 0; i < 2; ++i) {
    Object& crate = scene.create("Crate" + std::to_string(i));
    crate.set_position(Vec3(5.0f + 2.5f * static_cast<float>(i), 0.75f, 0.0f));
    crate.set_euler_degrees(Vec3(0.0f, 20.0f * static_cast<float>(i), 0.0f));
    crate.add_component<MeshRenderer>(meshes::box(Vec3(1.5f)), d.crate);
  }

  auto water = std::make_shared<Material>("Water", Vec4(0.3f, 0.55f, 0.8f, 0.8f), Shading::water);
  water->set_main_texture(textures::noise("ripples", Vec4(0.8f, 0.9f, 1.0f, 1.0f), Vec4(1.0f), 64, 4.0f, 9));
  water->set_texture_scale(0.2f);
  Object& pond = scene.create("Water");
  pond.set_position(Vec3(14.0f, 0.02f, 2.0f));
  pond.add_component<MeshRenderer>(meshes::box(Vec3(8.0f, 0.05f, 6.0f)), water);

  auto stone = std::make_shared<Material>("Stone", Vec4(0.55f, 0.55f, 0.6f, 1.0f));
  const MeshRef rock = meshes::sphere(0.8f);
  for (int i = 0; i < extra_boxes; ++i) {
    Object& o = scene.create("Scenery" + std::to_string(i));
    o.set_position(Vec3(-30.0f + 1.7f * static_cast<float>(i), 0.4f, 3.0f + static_cast<float>(i % 3) * 2.0f));
    o.add_component<MeshRenderer>(i % 2 ? rock : meshes::box(Vec3(1.0f, 0.8f + 0.1f * static_cast<float>(i % 5), 1.0f)),
                                  stone);
  }

  Object& exhaust = scene.create("Exhaust");
  exhaust.set_position(Vec3(-2.0f, 0.5f, 0.0f));
  auto& smoke = exhaust.add_component<ParticleEmitter>();
  smoke.emission().rate_over_time = 40.0f;
  smoke.start_color = Vec4(0.8f, 0.8f, 0.8f, 0.6f);
  smoke.end_color = Vec4(0.9f, 0.9f, 0.9f, 0.0f);
  smoke.start_speed = 1.5f;
  return d;
}

}  // namespace testing_support
