#include "content/game_scene.h"

#include "content/camera_rig.h"
#include "content/game_scenery.h"
#include "content/game_screens.h"
#include "content/game_sounds.h"
#include "game_flow/game_modes.h"
#include "game_flow/menu_manager.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/world.h"

namespace content {

void build_game_scene(engine::Scene& scene) {
  engine::World& world = scene.world();
  engine::Object& manager_object = scene.create("MenuManager");
  MenuManager& m = manager_object.add_component<MenuManager>();
  m._NumberLevels = modes::kLastLevel;
  m._LevelButtonPrefab = level_button_template();
  m._MotoPrefab = world.resources().load("MotoCS");

  // Sound: one source for the effects, one for the music.
  engine::Object& audio = scene.create("Audio");
  auto& sfx = scene.create("SFXSource", &audio).add_component<engine::AudioSource>();
  auto& music = scene.create("MusicAudioSource", &audio).add_component<engine::AudioSource>();
  music.clip = sounds::menu_music();
  music.loop = true;
  music.play_on_enable = true;
  music.set_volume(0.0f);
  m._SFXSource = &sfx;
  m._MusicAudioSource = &music;
  m._ButtonClip = sounds::button_click();
  m._CountDownClip = sounds::countdown_go();
  m._CrashedClip = sounds::crash();
  m._WinClip = sounds::win_fanfare();
  // Synthesised when first heard; with a device, on worker threads from now
  // on, so the music is ready by the time the menu plays it.
  if (world.has_audio() && world.audio().audible()) {
    for (const engine::ClipRef* clip : {&music.clip, &m._ButtonClip, &m._CountDownClip, &m._CrashedClip, &m._WinClip})
      (*clip)->prepare();
  }

  // Look: skies, scenery materials and textures.
  m.sky = scenery::make_skies();
  m.Envtex = scenery::make_scenery_textures();
  m.M2Ramptex = scenery::make_ramp_textures();
  m.EnvMaterial = scenery::make_scenery_materials(m.Envtex);
  m.M2Rampmaterial = scenery::make_ramp_materials(m.M2Ramptex);
  if (world.has_renderer()) {
    world.renderer().set_sky(m.sky[0]);
    world.renderer().set_ambient_light({0.42f, 0.45f, 0.52f});
  }

  engine::Object& sun = scene.create("Sun");
  sun.set_euler_degrees({50, -30, 0});
  sun.add_component<engine::Light>();

  engine::Object& camera = player_camera(scene, game_camera_view());
  engine::Object& lens = *camera.child(0);

  // Mode scenery and the victory effects of modes 2 and 3 (in front of the lens).
  engine::Object& backdrop = scenery::build_backdrop(scene);
  m.Env = &scenery::build_env(scene, m.EnvMaterial, m.M2Rampmaterial);
  m.Envwater = &scenery::build_water(scene);
  scenery::build_meadows(scene, backdrop, *m.Env, *m.Envwater);
  m.victoryeffects1 = &scenery::build_fireworks(lens);
  m.victoryeffects2 = &scenery::build_spray(lens);

  build_canvas(scene, m);
}

}  // namespace content
