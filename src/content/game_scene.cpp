#include "content/game_scene.h"

#include "content/alert_panel.h"
#include "content/bike.h"
#include "content/game_sounds.h"
#include "content/grid_layout.h"
#include "content/ride_buttons.h"
#include "content/ui_art.h"
#include "content/ui_builder.h"
#include "game_flow/game_modes.h"
#include "game_flow/hud_text.h"
#include "game_flow/level_button_script.h"
#include "game_flow/menu_manager.h"
#include "platform/audio.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "ride/camera_controller.h"
#include "ride/camera_shake.h"

#include <fmt/format.h>

#include <array>

namespace content {
namespace {

using engine::MaterialRef;
using engine::Object;
using engine::Ref;
using engine::TextureRef;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
namespace palette = art::palette;

// --- Looks -------------------------------------------------------------------

MaterialRef sky_material(const char* name, Vec4 top, Vec4 horizon) {
  auto m = std::make_shared<engine::Material>(name, top, engine::Shading::sky_gradient);
  m->set_color2(horizon);
  return m;
}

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

// Three sets of six scenery textures (meadow, canyon, winter), in the order
// of the scenery materials: far hills, near hills, foliage, posts and
// fences, buildings, the ground strip.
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

// The scenery of mode 2: hills, trees, fences, tents and ramps behind the
// course, painted with the six scenery materials and three ramp materials.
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

// What every mode has behind it: a valley floor far below the course and a
// range of mountains on the horizon (and the view behind the menus).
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

// The sea of mode 3 and a few far islands.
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

// --- The canvas -------------------------------------------------------------

struct CanvasParts {
  ui::Skin skin;
  Ref<MenuManager> manager;
  // Bound callbacks reach the manager through its handle, so a button that
  // outlives it does nothing.
  std::function<void()> call(void (MenuManager::*op)()) const {
    Ref<MenuManager> m = manager;
    return [m, op] {
      if (MenuManager* mm = m.get()) (mm->*op)();
    };
  }
  std::function<void()> button_function(std::string name) const {
    Ref<MenuManager> m = manager;
    return [m, name] {
      if (MenuManager* mm = m.get()) mm->ButtonFunction(name);
    };
  }
};

// A press-and-release control: press starts it, release stops it.
void hold_control(engine::UiButton& button, const CanvasParts& parts, void (MenuManager::*start)(),
                  void (MenuManager::*stop)()) {
  button.on_press.add(parts.call(start));
  button.on_release.add(parts.call(stop));
}

Object& title(Object& parent, std::string_view text, float y, float size = 56.0f) {
  ui::label(parent, "Title", text, {0.5f, 0.0f}, {1000, size * 1.4f}, size, {0, y}, palette::kText, true);
  return parent;
}

void build_main_menu(Object& canvas, const CanvasParts& p, MenuManager& m) {
  Object& menu = ui::screen(canvas, "MainMenu", true);
  m._MainMenu = &menu;
  auto& t = ui::label(menu, "TitleText", "MOTO RIDGE", {0.5f, 0.0f}, {1000, 130}, 104, {0, 70}, palette::kAccent, true);
  t.shadow = Vec4(0, 0, 0, 0.7f);
  m._TitleText = &t;
  m._SubTitleText = &ui::label(menu, "SubTitleText", "STUNT MOTORCYCLE RIDING", {0.5f, 0.0f}, {800, 40}, 26, {0, 200},
                               palette::kTextDim, true);
  ui::text_button(menu, p.skin, "Play", "PLAY", {0.5f, 0.0f}, {380, 80}, {0, 270}, true, p.button_function("Play"));
  ui::text_button(menu, p.skin, "setting", "SETTINGS", {0.5f, 0.0f}, {380, 64}, {0, 372}, false,
                  p.button_function("setting"));
  ui::text_button(menu, p.skin, "rate", "RATE", {0.5f, 0.0f}, {184, 56}, {-98, 456}, false, p.button_function("rate"));
  ui::text_button(menu, p.skin, "privacypolicy", "PRIVACY", {0.5f, 0.0f}, {184, 56}, {98, 456}, false,
                  p.button_function("privacypolicy"));
  ui::text_button(menu, p.skin, "exit", "EXIT", {0.5f, 0.0f}, {380, 56}, {0, 532}, false, p.button_function("exit"))
      .cancel = true;  // the phone's back button on the main menu asks to quit
}

void build_exit_confirmation(Object& canvas, const CanvasParts& p) {
  Object& exit = ui::screen(canvas, "ExitConfirmation");
  ui::backdrop(exit, "Dim", {0, 0, 0, 0.55f});
  Object& box = ui::panel(exit, p.skin, "Box", {0.5f, 0.5f}, {560, 300});
  ui::label(box, "Question", "QUIT THE GAME?", {0.5f, 0.0f}, {520, 70}, 40, {0, 40}, palette::kText, true);
  ui::label(box, "Hint", "Your progress is saved.", {0.5f, 0.0f}, {520, 40}, 24, {0, 110}, palette::kTextDim);
  ui::text_button(box, p.skin, "yes", "YES", {0.5f, 1.0f}, {200, 64}, {-115, -40}, false, p.button_function("yes"));
  auto& no =
      ui::text_button(box, p.skin, "no", "NO", {0.5f, 1.0f}, {200, 64}, {115, -40}, true, p.button_function("no"));
  no.preferred_focus = true;  // Enter twice must not quit
  no.cancel = true;
}

// Shows which side of the sound switch is on: the chosen button at full
// strength, the other one faded.
class SoundSwitchLook : public engine::Component {
 public:
  engine::Ref<engine::UiCanvasGroup> on, off;

  void on_enable() override { show(); }
  void late_update() override { show(); }

 private:
  void show() {
    const bool sound = !world().has_audio() || world().audio().listener_volume() > 0.0f;
    if (on) on->alpha = sound ? 1.0f : kFaded;
    if (off) off->alpha = sound ? kFaded : 1.0f;
  }

  static constexpr float kFaded = 0.35f;
};

void build_settings(Object& canvas, const CanvasParts& p, MenuManager& m) {
  Object& settings = ui::screen(canvas, "Settings");
  Object& box = ui::panel(settings, p.skin, "Box", {0.5f, 0.5f}, {600, 400});
  title(box, "SETTINGS", 36, 48);
  m._SoundLabel =
      &ui::label(box, "SoundLabel", "SOUND", {0.5f, 0.0f}, {500, 40}, 28, {0, 130}, palette::kTextDim, true);
  auto& on = ui::icon_button(box, p.skin, "SoundButtonOn", art::icon(art::Icon::sound_on), {0.5f, 0.0f}, 100,
                             {-80, 190}, palette::kGood);
  on.on_click.add(p.call(&MenuManager::SoundButtonOn));
  auto& off = ui::icon_button(box, p.skin, "SoundButtonOff", art::icon(art::Icon::sound_off), {0.5f, 0.0f}, 100,
                              {80, 190}, palette::kDanger);
  off.on_click.add(p.call(&MenuManager::SoundButtonOff));
  auto& look = box.add_component<SoundSwitchLook>();
  look.on = &on.object().add_component<engine::UiCanvasGroup>();
  look.off = &off.object().add_component<engine::UiCanvasGroup>();
  ui::text_button(box, p.skin, "settingBack", "BACK", {0.5f, 1.0f}, {260, 64}, {0, -36}, true,
                  p.button_function("settingBack"))
      .cancel = true;
}

void build_mode_select(Object& canvas, const CanvasParts& p, MenuManager& m) {
  Object& modes = ui::screen(canvas, "ModeSelect");
  m._ModeSelect = &modes;
  ui::backdrop(modes, "Dim", {0.02f, 0.03f, 0.06f, 0.72f});
  title(modes, "CHOOSE A MODE", 50, 56);
  struct Card {
    const char* name;
    const char* heading;
    modes::Mode mode;
    const char* blurb;
    void (MenuManager::*op)();
    Vec4 colour;
  };
  const Card cards[] = {
      {"Mode1",
       "CLASSIC",
       modes::Mode::one,
       "Hills, jumps and a parachute finish",
       &MenuManager::Mode1,
       {0.95f, 0.50f, 0.12f, 0.95f}},
      {"Mode2",
       "STUNT PARK",
       modes::Mode::two,
       "Ramps and loops in three parks",
       &MenuManager::Mode2,
       {0.20f, 0.62f, 0.34f, 0.95f}},
      {"Mode3",
       "COASTLINE",
       modes::Mode::three,
       "Piers and gaps over the sea",
       &MenuManager::Mode3,
       {0.18f, 0.45f, 0.80f, 0.95f}},
  };
  float x = -340.0f;
  for (const Card& c : cards) {
    engine::Object& card = ui::node(modes, c.name);
    card.get_component<engine::UiRect>()->place({0.5f, 0.5f}, {300, 300}, {x, 10});
    auto& image = card.add_component<engine::UiImage>();
    image.texture = p.skin.rounded;
    image.slice_border = 18.0f;
    image.color = c.colour;
    auto& button = card.add_component<engine::UiButton>();
    button.target = &image;
    button.on_click.add(p.call(c.op));
    ui::label(card, "Heading", c.heading, {0.5f, 0.0f}, {280, 60}, 38, {0, 40}, palette::kText, true);
    // The buttons count a mode's levels from 1.
    const int levels = modes::last_level(c.mode) - modes::first_level(c.mode) + 1;
    auto& blurb = ui::label(card, "Blurb", fmt::format("Levels 1 - {}\n{}", levels, c.blurb), {0.5f, 0.0f}, {260, 120},
                            22, {0, 130}, palette::kText);
    blurb.wrap = true;
    x += 340.0f;
  }
  ui::text_button(modes, p.skin, "ModeBack", "BACK", {0.0f, 1.0f}, {200, 60}, {40, -40}, false,
                  p.button_function("ModeBack"))
      .cancel = true;
}

// A level-select screen; `suffix` tells the modes apart ("", "1", "2").
Object& build_level_select(Object& canvas, const CanvasParts& p, const std::string& suffix, const char* heading,
                           const char* back, engine::ObjectRef& container_field) {
  Object& select = ui::screen(canvas, "LevelSelect" + suffix);
  // Opaque: it lies over the mode select, which stays shown beneath it.
  Object& background = ui::backdrop(select, "Background", {1, 1, 1, 1});
  background.get_component<engine::UiImage>()->texture =
      art::vertical_gradient({0.10f, 0.12f, 0.20f, 1}, {0.03f, 0.04f, 0.07f, 1});
  title(select, heading, 40, 48);
  Object& container = ui::node(select, "LevelButtonsContainer" + suffix);
  container.get_component<engine::UiRect>()->place({0.5f, 0.5f}, {720, 430}, {0, 20});
  container.add_component<GridLayout>();
  container_field = &container;
  ui::text_button(select, p.skin, back, "BACK", {0.0f, 1.0f}, {200, 60}, {40, -40}, false, p.button_function(back))
      .cancel = true;
  return select;
}

void build_load_screen(Object& canvas, MenuManager& m) {
  Object& load = ui::screen(canvas, "LoadScreen");
  m._LoadScreen = &load;
  Object& picture = ui::node(load, "LoadingImage");
  picture.get_component<engine::UiRect>()->stretch();
  auto& bg = picture.add_component<engine::UiImage>();
  bg.texture = art::vertical_gradient({0.10f, 0.12f, 0.20f, 1}, {0.02f, 0.02f, 0.04f, 1});
  ui::label(picture, "Brand", "MOTO RIDGE", {0.5f, 0.0f}, {900, 110}, 84, {0, 150}, palette::kAccent, true);
  ui::spinner(picture, "Spinner", {0.5f, 0.5f}, {120, 120}, {0, 40}, palette::kAccent);
  auto& tip = ui::label(picture, "Tip", "Lean back to lift the front wheel; lean in the air to land on both wheels.",
                        {0.5f, 1.0f}, {900, 60}, 24, {0, -40}, palette::kTextDim);
  tip.wrap = true;
  picture.set_active(false);
  m._LoadingImage = &picture;
  auto& label =
      ui::label(load, "LoadingLabel", "LOADING", {0.5f, 0.5f}, {900, 200}, 120, {0, 170}, palette::kText, true);
  label.shadow = Vec4(0, 0, 0, 0.8f);
  m._LoadingLabel = &label;
}

void build_game_screens(Object& canvas, const CanvasParts& p, MenuManager& m) {
  // The heads-up display: time, distance, level, pause and restart.
  Object& hud = ui::screen(canvas, "GameScreen1");
  hud.add_component<engine::UiCanvasGroup>();
  m._GameScreen1 = &hud;
  Object& bar = ui::panel(hud, p.skin, "TopBar", {0.5f, 0.0f}, {560, 92}, {0, 12}, {0.05f, 0.06f, 0.10f, 0.62f});
  m._TimeLabel =
      &ui::label(bar, "TimeLabel", format_level_time(0.0f), {0.5f, 0.0f}, {540, 56}, 46, {0, 4}, palette::kText, true);
  m._DistanceLabel = &ui::label(bar, "DistanceLabel", format_distance(Vec3(0.0f), Vec3(0.0f)), {0.5f, 0.0f}, {540, 30},
                                22, {0, 58}, palette::kTextDim);
  m._LevelLabel =
      &ui::label(hud, "LevelLabel", format_level_label(1), {0.0f, 0.0f}, {260, 50}, 34, {28, 24}, palette::kText, true);
  m._LevelLabel->align = engine::TextAlign::middle_left;
  auto& pause = ui::icon_button(hud, p.skin, "PausePressed", art::icon(art::Icon::pause), {1.0f, 0.0f}, 84, {-24, 18});
  pause.on_click.add(p.call(&MenuManager::PausePressed));
  auto& restart =
      ui::icon_button(hud, p.skin, "RestartButton", art::icon(art::Icon::restart), {1.0f, 0.0f}, 84, {-124, 18});
  hold_control(restart, p, &MenuManager::RestartButtonStart, &MenuManager::RestartButtonEnd);
  // The ride's keys (Escape, R) and the gamepad's Start do these; the arrows steer.
  pause.navigable = restart.navigable = false;

  // The drive controls.
  Object& controls = ui::screen(canvas, "GameScreen2");
  m._GameScreen2 = &controls;
  auto hold = [&p](void (MenuManager::*start)(), void (MenuManager::*stop)()) {
    return HoldBinding{p.call(start), p.call(stop)};
  };
  build_ride_buttons(
      controls, p.skin,
      {hold(&MenuManager::LeftStart, &MenuManager::LeftStop), hold(&MenuManager::RightStart, &MenuManager::RightStop),
       hold(&MenuManager::BrakeStart, &MenuManager::BrakeStop),
       hold(&MenuManager::AccelerateStart, &MenuManager::AccelerateStop),
       hold(&MenuManager::JumpStart, &MenuManager::JumpStop)});
}

void build_pause(Object& canvas, const CanvasParts& p, MenuManager& m) {
  Object& paused = ui::screen(canvas, "PausedScreen");
  m._PausedScreen = &paused;
  ui::backdrop(paused, "Dim", {0, 0, 0, 0.6f});
  Object& box = ui::panel(paused, p.skin, "Box", {0.5f, 0.5f}, {520, 420});
  title(box, "PAUSED", 36, 56);
  m._PauseInfoLabel = &ui::label(box, "PauseInfoLabel", "Press Escape to go on", {0.5f, 0.0f}, {480, 36}, 22, {0, 112},
                                 palette::kTextDim);
  ui::text_button(box, p.skin, "PausePressed", "RESUME", {0.5f, 0.0f}, {340, 70}, {0, 170}, true,
                  p.call(&MenuManager::PausePressed));
  ui::text_button(box, p.skin, "Restart", "RESTART", {0.5f, 0.0f}, {340, 60}, {0, 256}, false,
                  p.call(&MenuManager::Restart));
  ui::text_button(box, p.skin, "Home", "HOME", {0.5f, 0.0f}, {340, 60}, {0, 332}, false, p.button_function("Home"));
}

void build_win(Object& canvas, const CanvasParts& p, MenuManager& m) {
  Object& win = ui::screen(canvas, "WinScreen");
  m._WinScreen = &win;
  ui::backdrop(win, "Dim", {0, 0, 0, 0.45f});
  Object& box = ui::panel(win, p.skin, "Box", {0.5f, 0.5f}, {620, 470});
  title(box, "LEVEL COMPLETE!", 30, 52);
  const TextureRef star = art::icon(art::Icon::star);
  for (int i = 0; i < 3; ++i) {
    auto& s = ui::picture(box, "Star", star, {0.5f, 0.0f}, {90, 90}, {static_cast<float>(i - 1) * 100.0f, 110},
                          {1.0f, 0.80f, 0.20f, 1.0f});
    s.raycast_target = false;
  }
  m._WinLabel = &ui::label(box, "WinLabel", format_win_time(format_level_time(0.0f)), {0.5f, 0.0f}, {560, 50}, 36,
                           {0, 214}, palette::kText, true);
  ui::text_button(box, p.skin, "LoadNextLevelButtonPress", "NEXT LEVEL", {0.5f, 0.0f}, {360, 72}, {0, 282}, true,
                  p.call(&MenuManager::LoadNextLevelButtonPress));
  ui::text_button(box, p.skin, "PlayAgain", "REPLAY", {0.5f, 0.0f}, {172, 58}, {-94, 372}, false,
                  p.call(&MenuManager::PlayAgain));
  ui::text_button(box, p.skin, "Home", "HOME", {0.5f, 0.0f}, {172, 58}, {94, 372}, false, p.button_function("Home"));
}

void build_crash(Object& canvas, const CanvasParts& p, MenuManager& m) {
  Object& crashed = ui::screen(canvas, "CrashedScreen");
  m._CrashedScreen = &crashed;
  ui::backdrop(crashed, "Dim", {0.20f, 0.02f, 0.02f, 0.45f});
  Object& box = ui::panel(crashed, p.skin, "CrashedSubScreen", {0.5f, 0.5f}, {620, 470});
  box.set_active(false);
  m._CrashedSubScreen = &box;
  title(box, "CRASHED!", 30, 60);
  m._CrashedLabel = &ui::label(box, "CrashedLabel", "Try again, or go on from your checkpoint.", {0.5f, 0.0f},
                               {560, 40}, 24, {0, 112}, palette::kTextDim);
  ui::text_button(box, p.skin, "PlayAgain", "RETRY", {0.5f, 0.0f}, {360, 72}, {0, 172}, true,
                  p.call(&MenuManager::PlayAgain));
  auto& checkpoint = ui::text_button(box, p.skin, "Checkpoint", "CHECKPOINT", {0.5f, 0.0f}, {360, 60}, {0, 258}, false,
                                     p.call(&MenuManager::PlayAgain));
  checkpoint.set_interactable(false);
  m.Checkpoint = &checkpoint;
  Object& skip_frame = ui::node(box, "skiplevelbutton");
  skip_frame.get_component<engine::UiRect>()->place({0.5f, 0.0f}, {172, 58}, {-94, 340});
  m.skiplevelbutton = &skip_frame;
  ui::text_button(skip_frame, p.skin, "SkipLevel", "SKIP", {0.5f, 0.5f}, {172, 58}, {0, 0}, false,
                  p.call(&MenuManager::SkipLevel));
  m._SkipLevel = skip_frame.child(0);
  ui::text_button(box, p.skin, "Home", "HOME", {0.5f, 0.0f}, {172, 58}, {94, 340}, false, p.button_function("Home"));
}

void build_ad_notice(Object& canvas, const CanvasParts& p) {
  Object& notice = ui::screen(canvas, "AdLoadingNotice");
  ui::backdrop(notice, "Dim", {0, 0, 0, 0.5f});
  Object& box = ui::panel(notice, p.skin, "Box", {0.5f, 0.5f}, {380, 150});
  ui::spinner(box, "Spinner", {0.0f, 0.5f}, {72, 72}, {36, 0}, palette::kAccent);
  ui::label(box, "Text", "Loading...", {0.0f, 0.5f}, {240, 60}, 32, {124, 0}, palette::kText, true).align =
      engine::TextAlign::middle_left;
}

void build_canvas(engine::Scene& scene, MenuManager& m) {
  Object& canvas = scene.create("Canvas");
  canvas.add_component<engine::UiRect>().stretch();
  canvas.add_component<engine::UiCanvas>();
  m.canvas = &canvas;
  m.UICanvas = &canvas;
  CanvasParts parts{ui::Skin::make(), Ref<MenuManager>(m)};

  // 0: the fade overlay, beneath every screen.
  Object& overlay = ui::backdrop(canvas, "Overlay", {0, 0, 0, 1});
  overlay.get_component<engine::UiImage>()->raycast_target = false;
  overlay.set_active(false);
  m._Overlay = overlay.get_component<engine::UiImage>();
  // 1: a soft darkening at the screen's edges.
  Object& vignette = ui::node(canvas, "Vignette");
  vignette.get_component<engine::UiRect>()->stretch();
  auto& shade = vignette.add_component<engine::UiImage>();
  shade.texture = art::vignette(256, 0.32f);
  shade.raycast_target = false;
  // 2 to 8: the menus.
  build_main_menu(canvas, parts, m);
  build_exit_confirmation(canvas, parts);
  build_settings(canvas, parts, m);
  build_mode_select(canvas, parts, m);
  m._LevelSelect =
      &build_level_select(canvas, parts, "", "CLASSIC - SELECT A LEVEL", "LevelBack1", m._LevelButtonsContainer);
  m._LevelSelect1 =
      &build_level_select(canvas, parts, "1", "STUNT PARK - SELECT A LEVEL", "LevelBack2", m._LevelButtonsContainer1);
  m._LevelSelect2 =
      &build_level_select(canvas, parts, "2", "COASTLINE - SELECT A LEVEL", "LevelBack3", m._LevelButtonsContainer2);
  // 9 to 15: loading, the ride, and the ends of a ride.
  build_load_screen(canvas, m);
  build_game_screens(canvas, parts, m);
  build_pause(canvas, parts, m);
  build_win(canvas, parts, m);
  build_crash(canvas, parts, m);
  build_ad_notice(canvas, parts);
  // 16: the alert panel, over everything, for any screen that needs it.
  build_alert_panel(canvas);
}

}  // namespace

engine::ObjectTemplate level_button_template() {
  const TextureRef unlocked = art::level_tile(false);
  const TextureRef locked = art::level_tile(true);
  return engine::ObjectTemplate("LevelButton", [unlocked, locked](Object& root) {
    auto& rect = root.add_component<engine::UiRect>();
    rect.place({0.5f, 0.5f}, {120, 120});
    auto& image = root.add_component<engine::UiImage>();
    image.texture = unlocked;
    auto& button = root.add_component<engine::UiButton>();
    button.target = &image;
    auto& script = root.add_component<LevelButtonScript>();
    script.unlockimg = unlocked;
    script.lockimg = locked;
    Ref<LevelButtonScript> handle(script);
    button.on_click.add([handle] {
      if (LevelButtonScript* s = handle.get()) s->LoadLevel();
    });
    ui::label(root, "Label", "", {0.5f, 0.5f}, {120, 120}, 52, {0, 0}, palette::kText, true);
  });
}

void build_game_scene(engine::Scene& scene) {
  engine::World& world = scene.world();
  Object& manager_object = scene.create("MenuManager");
  MenuManager& m = manager_object.add_component<MenuManager>();
  m._NumberLevels = modes::kLastLevel;
  m._LevelButtonPrefab = level_button_template();
  m._MotoPrefab = world.resources().load("MotoCS");

  // Sound: one source for the effects, one for the music.
  Object& audio = scene.create("Audio");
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

  // Look: skies, scenery materials and textures.
  m.sky = make_skies();
  m.Envtex = make_scenery_textures();
  m.M2Ramptex = make_ramp_textures();
  for (int i = 0; i < 6; ++i) {
    auto material = std::make_shared<engine::Material>("EnvMaterial" + std::to_string(i));
    material->set_main_texture(m.Envtex[static_cast<std::size_t>(i)]);
    m.EnvMaterial.push_back(material);
  }
  for (int j = 0; j < 3; ++j) {
    auto material = std::make_shared<engine::Material>("M2Rampmaterial" + std::to_string(j));
    material->set_main_texture(m.M2Ramptex[0]);
    m.M2Rampmaterial.push_back(material);
  }
  if (world.has_renderer()) {
    world.renderer().set_sky(m.sky[0]);
    world.renderer().set_ambient_light({0.42f, 0.45f, 0.52f});
  }

  Object& sun = scene.create("Sun");
  sun.set_euler_degrees({50, -30, 0});
  sun.add_component<engine::Light>();

  // The ride camera follows the bike from the side; its child carries the
  // lens and the shake, so the shake never fights the follow.
  Object& camera = scene.create("PlayerCamera");
  camera.set_position({4, 3.5f, -14});
  auto& follow = camera.add_component<CameraController>();
  follow._PositionOffset = Vec3(4.0f, 2.5f, -13.0f);
  follow._RotationOffset = Vec3(4.0f, 0.5f, 0.0f);
  Object& lens = scene.create("Lens", &camera);
  lens.add_component<engine::Camera>();
  lens.add_component<CameraShake>();

  // Mode scenery and the victory effects of modes 2 and 3 (in front of the lens).
  build_backdrop(scene);
  m.Env = &build_env(scene, m.EnvMaterial, m.M2Rampmaterial);
  m.Envwater = &build_water(scene);
  Object& fireworks = scene.create("victoryeffects1", &lens);
  fireworks.set_local_position({0, 0, 12});
  sparks(fireworks, "BurstA", {-4, 2, 4}, {1.0f, 0.35f, 0.25f, 1}, 110, 6);
  sparks(fireworks, "BurstB", {4, 3, 6}, {0.35f, 0.75f, 1.0f, 1}, 110, 6);
  sparks(fireworks, "BurstC", {0, 4, 8}, {1.0f, 0.85f, 0.25f, 1}, 110, 7);
  fireworks.set_active(false);
  m.victoryeffects1 = &fireworks;
  Object& spray = scene.create("victoryeffects2", &lens);
  spray.set_local_position({0, -2, 10});
  sparks(spray, "SprayLeft", {-5, 0, 2}, {0.75f, 0.92f, 1.0f, 1}, 160, 9);
  sparks(spray, "SprayRight", {5, 0, 2}, {0.75f, 0.92f, 1.0f, 1}, 160, 9);
  sparks(spray, "Confetti", {0, 6, 4}, {1.0f, 0.55f, 0.85f, 1}, 110, 3).gravity = Vec3(0, -1.0f, 0);
  spray.set_active(false);
  m.victoryeffects2 = &spray;

  build_canvas(scene, m);
}

}  // namespace content
