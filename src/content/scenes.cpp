/*
 * Supplies the three scenes in index order, each as a name and the function that fills it. Boot
 * makes the lasting objects and a SceneLoad component, while Splash draws the title and hands the
 * name "Game", that of the third entry, to its loading component. Only Boot depends on the
 * settings, so its entry is a lambda that carries them and the other two are plain functions.
 */
#include "content/scenes.h"

#include "content/ad_objects.h"
#include "content/analytics_objects.h"
#include "content/game_scene.h"
#include "content/ui_art.h"
#include "content/ui_builder.h"
#include "game_flow/scene_components.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace content {
namespace {

// Scene 0: the objects that live for the whole run, then on to the splash.
void build_boot(engine::Scene& scene, const SceneSettings& settings) {
  add_lasting_objects(scene, settings);
  scene.create("SceneLoad").add_component<SceneLoad>();
}

// Scene 1: the title while the game scene gets ready.
void build_splash(engine::Scene& scene) {
  scene.create("SplashCamera").add_component<engine::Camera>().clear_color = engine::Vec4(0.02f, 0.02f, 0.04f, 1.0f);
  engine::Object& canvas = scene.create("Canvas");
  canvas.add_component<engine::UiRect>().stretch();
  canvas.add_component<engine::UiCanvas>();
  engine::Object& background = ui::node(canvas, "Background");
  background.get_component<engine::UiRect>()->stretch();
  background.add_component<engine::UiImage>().texture =
      art::vertical_gradient({0.12f, 0.14f, 0.24f, 1}, {0.02f, 0.02f, 0.05f, 1});
  ui::label(canvas, "Title", "MOTO RIDGE", {0.5f, 0.5f}, {1000, 140}, 112, {0, -40}, art::palette::kAccent, true)
      .shadow = engine::Vec4(0, 0, 0, 0.7f);
  ui::label(canvas, "Subtitle", "STUNT MOTORCYCLE RIDING", {0.5f, 0.5f}, {900, 50}, 28, {0, 60}, art::palette::kTextDim,
            true);
  ui::label(canvas, "Loading", "Loading...", {0.5f, 1.0f}, {600, 40}, 24, {0, -60}, art::palette::kTextDim);
  scene.create("loading").add_component<loading>().sceneName = "Game";
}

}  // namespace

void add_lasting_objects(engine::Scene& scene, const SceneSettings& settings) {
  add_ad_objects(scene, settings.ads);
  add_analytics_objects(scene);
}

std::vector<engine::SceneDefinition> scene_list(const SceneSettings& settings) {
  // The lambda copies settings because a builder can run after this call has returned. A reference
  // would dangle, surely so for the default argument, which is a temporary.
  return {
      engine::SceneDefinition{"Boot", [settings](engine::Scene& scene) { build_boot(scene, settings); }},
      engine::SceneDefinition{"Splash", build_splash},
      engine::SceneDefinition{"Game", build_game_scene},
  };
}

}  // namespace content
