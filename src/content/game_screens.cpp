/*
 * Builds the game's whole 2D interface as one canvas of screens, and the template from which level
 * buttons are made. build_canvas creates the canvas and then runs the screen builders in a fixed
 * order, because a screen is found by its index among the canvas's children. The builders share a
 * CanvasParts, which carries the skin and a handle to the MenuManager. Input goes from a button
 * through a bound callback to a manager method or to ButtonFunction with a name; in the other
 * direction, builders store the labels and objects that change later in the manager's fields.
 */
#include "content/game_screens.h"

#include "content/alert_panel.h"
#include "content/grid_layout.h"
#include "content/replay_screens.h"
#include "content/ride_buttons.h"
#include "content/ui_art.h"
#include "content/ui_builder.h"
#include "game_flow/game_modes.h"
#include "game_flow/hud_text.h"
#include "game_flow/level_button_script.h"
#include "game_flow/medals.h"
#include "game_flow/menu_manager.h"
#include "game_flow/screens.h"
#include "platform/assert.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/ui.h"
#include "platform/world.h"

#include <fmt/format.h>

#include <functional>
#include <string>

namespace content {
namespace {

using engine::Object;
using engine::Ref;
using engine::TextureRef;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;
using screens::Screen;
namespace palette = art::palette;

// A star earned, and the place of one not earned, on the win screen and the
// level buttons.
constexpr Vec4 kStarEarned{1.0f, 0.80f, 0.20f, 1.0f};
// Both colours tint the same star icon: an unearned star is a black shape at about a third of full
// opacity, which stays in place beneath the lit one.
constexpr Vec4 kStarUnearned{0.0f, 0.0f, 0.0f, 0.35f};

// What the builders need in common. build_canvas holds it as a local, so it is gone once the
// canvas is built, and no callback may keep a reference to it.
struct CanvasParts {
  ui::Skin skin;
  Ref<MenuManager> manager;
  // Bound callbacks reach the manager through its handle, so a button that
  // outlives it does nothing.
  std::function<void()> call(void (MenuManager::*op)()) const {
    // The handle is copied to a local so that the lambda captures the copy and not `this`, which
    // would dangle by the time a button is pressed.
    Ref<MenuManager> m = manager;
    return [m, op] {
      if (MenuManager* mm = m.get()) (mm->*op)();
    };
  }
  // Binds a button that the manager tells apart by name. The name is a plain string, so the
  // compiler won't catch a misspelt one; it must match what ButtonFunction expects. The lambda
  // keeps its own copy of it.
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
  // Nothing is bound to on_click, so the action begins at the press itself, without waiting for
  // the finger to lift.
  button.on_press.add(parts.call(start));
  button.on_release.add(parts.call(stop));
}

Object& title(Object& parent, std::string_view text, float y, float size = 56.0f) {
  ui::label(parent, "Title", text, {0.5f, 0.0f}, {1000, size * 1.4f}, size, {0, y}, palette::kText, true);
  return parent;
}

// The buttons form one centred column measured from the top edge: PLAY covers 270 to 350, SETTINGS
// 372 to 436, the paired row 456 to 512 and EXIT starts at 532. A change of height has to be
// carried down through the offsets below it.
Object& build_main_menu(Object& canvas, const CanvasParts& p, MenuManager& m) {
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
  // Two half-width buttons share this row. At 184 wide, centred on -98 and 98, they span -190 to
  // -6 and 6 to 190, so their outer edges line up with the 380-wide buttons above and below.
  ui::text_button(menu, p.skin, "rate", "RATE", {0.5f, 0.0f}, {184, 56}, {-98, 456}, false, p.button_function("rate"));
  ui::text_button(menu, p.skin, "privacypolicy", "PRIVACY", {0.5f, 0.0f}, {184, 56}, {98, 456}, false,
                  p.button_function("privacypolicy"));
  ui::text_button(menu, p.skin, "exit", "EXIT", {0.5f, 0.0f}, {380, 56}, {0, 532}, false, p.button_function("exit"))
      .cancel = true;  // the phone's back button on the main menu asks to quit
  return menu;
}

// Stores nothing in the manager's fields: this screen is identified by its place on the canvas,
// which build_canvas checks.
Object& build_exit_confirmation(Object& canvas, const CanvasParts& p) {
  Object& exit = ui::screen(canvas, "ExitConfirmation");
  ui::backdrop(exit, "Dim", {0, 0, 0, 0.55f});
  Object& box = ui::panel(exit, p.skin, "Box", {0.5f, 0.5f}, {560, 300});
  ui::label(box, "Question", "QUIT THE GAME?", {0.5f, 0.0f}, {520, 70}, 40, {0, 40}, palette::kText, true);
  ui::label(box, "Hint", "Your progress is saved.", {0.5f, 0.0f}, {520, 40}, 24, {0, 110}, palette::kTextDim);
  ui::text_button(box, p.skin, "yes", "YES", {0.5f, 1.0f}, {200, 64}, {-115, -40}, false, p.button_function("yes"));
  auto& no =
      ui::text_button(box, p.skin, "no", "NO", {0.5f, 1.0f}, {200, 64}, {115, -40}, true, p.button_function("no"));
  no.preferred_focus = true;  // Enter twice must not quit
  // Back on this screen answers NO. As back on the main menu presses EXIT, a second press closes
  // the question again and does not quit.
  no.cancel = true;
  return exit;
}

// Shows which side of the sound switch is on: the chosen button at full
// strength, the other one faded.
class SoundSwitchLook : public engine::Component {
 public:
  // Set by build_settings after the component has been added, so both may still be empty when
  // on_enable runs; show() tests each before using it.
  engine::Ref<engine::UiCanvasGroup> on, off;

  // Sets the look as the component is enabled, then again each frame. The volume is polled, so the
  // buttons follow it whoever changed it, and the click handlers need not know about this class.
  void on_enable() override { show(); }
  void late_update() override { show(); }

 private:
  void show() {
    // A world without audio counts as sound on. Otherwise anything above zero is on: a volume of
    // 0.01 lights the on button, and exactly 0 lights the off button.
    const bool sound = !world().has_audio() || world().audio().listener_volume() > 0.0f;
    if (on) on->alpha = sound ? 1.0f : kFaded;
    if (off) off->alpha = sound ? kFaded : 1.0f;
  }

  static constexpr float kFaded = 0.35f;
};

Object& build_settings(Object& canvas, const CanvasParts& p, MenuManager& m) {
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
  // Sits on the box and not on one of the buttons, since it drives both.
  auto& look = box.add_component<SoundSwitchLook>();
  // A canvas group on the button's object lets one alpha fade the icon together with its backing.
  look.on = &on.object().add_component<engine::UiCanvasGroup>();
  look.off = &off.object().add_component<engine::UiCanvasGroup>();
  ui::text_button(box, p.skin, "settingBack", "BACK", {0.5f, 1.0f}, {260, 64}, {0, -36}, true,
                  p.button_function("settingBack"))
      .cancel = true;
  add_ghost_switch(box, p.skin, m);
  return settings;
}

Object& build_mode_select(Object& canvas, const CanvasParts& p, MenuManager& m) {
  // This local has the same name as the namespace `modes`. Uses such as modes::Mode below still
  // reach the namespace, because a name before :: is looked up among namespaces and types, not
  // variables.
  Object& modes = ui::screen(canvas, "ModeSelect");
  m._ModeSelect = &modes;
  ui::backdrop(modes, "Dim", {0.02f, 0.03f, 0.06f, 0.72f});
  // Below the top corners' banners (50 dp: 88 units at 16:9), which come
  // with the menus.
  title(modes, "CHOOSE A MODE", 96, 56);
  // One row per card. `op` is a pointer to a MenuManager method and goes through
  // CanvasParts::call, so these cards do not depend on ButtonFunction's names.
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
  // The centres run -340, 0, 340. With cards 300 wide that leaves gaps of 40, and the row spans
  // -490 to 490. Another card would need a new starting x to keep the row centred.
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
    // The count includes both ends: a mode with levels 11 to 20, for example, gives 20 - 11 + 1 =
    // 10 and the text "Levels 1 - 10". Wrapping keeps a long blurb within 260 units of the
    // 300-wide card.
    auto& blurb = ui::label(card, "Blurb", fmt::format("Levels 1 - {}\n{}", levels, c.blurb), {0.5f, 0.0f}, {260, 120},
                            22, {0, 130}, palette::kText);
    blurb.wrap = true;
    x += 340.0f;
  }
  ui::text_button(modes, p.skin, "ModeBack", "BACK", {0.0f, 1.0f}, {200, 60}, {40, -40}, false,
                  p.button_function("ModeBack"))
      .cancel = true;
  return modes;
}

// A level-select screen; `suffix` tells the modes apart ("", "1", "2").
Object& build_level_select(Object& canvas, const CanvasParts& p, const std::string& suffix, const char* heading,
                           const char* back, engine::ObjectRef& container_field) {
  // The suffix goes into the names of both the screen and its container, so the three screens made
  // here have distinct names.
  Object& select = ui::screen(canvas, "LevelSelect" + suffix);
  // Opaque: it lies over the mode select, which stays shown beneath it.
  Object& background = ui::backdrop(select, "Background", {1, 1, 1, 1});
  // The backdrop's colour is plain white, so the gradient appears in its own colours.
  background.get_component<engine::UiImage>()->texture =
      art::vertical_gradient({0.10f, 0.12f, 0.20f, 1}, {0.03f, 0.04f, 0.07f, 1});
  title(select, heading, 92, 48);  // below the top corners' banners, as on the mode select
  Object& container = ui::node(select, "LevelButtonsContainer" + suffix);
  container.get_component<engine::UiRect>()->place({0.5f, 0.5f}, {720, 430}, {0, 20});
  container.add_component<GridLayout>();
  // An out-parameter: each of the three calls passes a different field of the manager. The
  // container itself is still empty at this point.
  container_field = &container;
  ui::text_button(select, p.skin, back, "BACK", {0.0f, 1.0f}, {200, 60}, {40, -40}, false, p.button_function(back))
      .cancel = true;
  return select;
}

// The screen has two independent parts: a full picture with brand, spinner and tip, and a large
// LOADING label.
Object& build_load_screen(Object& canvas, MenuManager& m) {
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
  // Hidden apart from the screen itself, so LOADING can be shown with or without the picture. The
  // label is a child of `load`, not of the picture, for that reason, and it is added afterwards so
  // that it draws over the picture.
  picture.set_active(false);
  m._LoadingImage = &picture;
  auto& label =
      ui::label(load, "LoadingLabel", "LOADING", {0.5f, 0.5f}, {900, 200}, 120, {0, 170}, palette::kText, true);
  label.shadow = Vec4(0, 0, 0, 0.8f);
  m._LoadingLabel = &label;
  return load;
}

// The heads-up display: time, distance, level, pause and restart.
Object& build_hud(Object& canvas, const CanvasParts& p, MenuManager& m) {
  Object& hud = ui::screen(canvas, "GameScreen1");
  hud.add_component<engine::UiCanvasGroup>();
  m._GameScreen1 = &hud;
  Object& bar = ui::panel(hud, p.skin, "TopBar", {0.5f, 0.0f}, {560, 92}, {0, 12}, {0.05f, 0.06f, 0.10f, 0.62f});
  // The starting texts here come from the same format functions as real values, so the layout
  // already has its final form. Two equal points give the distance label a distance of zero.
  m._TimeLabel =
      &ui::label(bar, "TimeLabel", format_level_time(0.0f), {0.5f, 0.0f}, {540, 56}, 46, {0, 4}, palette::kText, true);
  m._DistanceLabel = &ui::label(bar, "DistanceLabel", format_distance(Vec3(0.0f), Vec3(0.0f)), {0.5f, 0.0f}, {540, 30},
                                22, {0, 58}, palette::kTextDim);
  m._LevelLabel =
      &ui::label(hud, "LevelLabel", format_level_label(1), {0.0f, 0.0f}, {260, 50}, 34, {28, 24}, palette::kText, true);
  // Left alignment keeps the start of the text at the same x when the level number gains a digit.
  m._LevelLabel->align = engine::TextAlign::middle_left;
  auto& pause = ui::icon_button(hud, p.skin, "PausePressed", art::icon(art::Icon::pause), {1.0f, 0.0f}, 84, {-24, 18});
  pause.on_click.add(p.call(&MenuManager::PausePressed));
  // Both buttons are measured from the right edge: pause covers 24 to 108 units in from it and
  // restart 124 to 208, a gap of 16.
  auto& restart =
      ui::icon_button(hud, p.skin, "RestartButton", art::icon(art::Icon::restart), {1.0f, 0.0f}, 84, {-124, 18});
  hold_control(restart, p, &MenuManager::RestartButtonStart, &MenuManager::RestartButtonEnd);
  // The ride's keys (Escape, R) and the gamepad's Start do these; the arrows steer.
  pause.navigable = restart.navigable = false;
  return hud;
}

// The drive controls.
Object& build_drive_controls(Object& canvas, const CanvasParts& p, MenuManager& m) {
  Object& controls = ui::screen(canvas, "GameScreen2");
  m._GameScreen2 = &controls;
  // Capturing `p` by reference is fine here, as the lambda is used only within this function. The
  // HoldBinding it returns owns its callbacks, each with its own copy of the manager's handle.
  auto hold = [&p](void (MenuManager::*start)(), void (MenuManager::*stop)()) {
    return HoldBinding{p.call(start), p.call(stop)};
  };
  // The pairs are passed by position: left, right, brake, accelerate, jump. They all have the same
  // type, so swapping two compiles without complaint and crosses the controls.
  build_ride_buttons(
      controls, p.skin,
      {hold(&MenuManager::LeftStart, &MenuManager::LeftStop), hold(&MenuManager::RightStart, &MenuManager::RightStop),
       hold(&MenuManager::BrakeStart, &MenuManager::BrakeStop),
       hold(&MenuManager::AccelerateStart, &MenuManager::AccelerateStop),
       hold(&MenuManager::JumpStart, &MenuManager::JumpStop)});
  return controls;
}

// Rows inside the 420-high box: RESUME covers 170 to 240, RESTART 256 to 316 and HOME 332 to 392,
// which leaves 28 at the bottom.
Object& build_pause(Object& canvas, const CanvasParts& p, MenuManager& m) {
  Object& paused = ui::screen(canvas, "PausedScreen");
  m._PausedScreen = &paused;
  ui::backdrop(paused, "Dim", {0, 0, 0, 0.6f});
  Object& box = ui::panel(paused, p.skin, "Box", {0.5f, 0.5f}, {520, 420});
  title(box, "PAUSED", 36, 56);
  m._PauseInfoLabel = &ui::label(box, "PauseInfoLabel", "Press Escape to go on", {0.5f, 0.0f}, {480, 36}, 22, {0, 112},
                                 palette::kTextDim);
  // RESUME calls the same method as the HUD's pause button, so PausePressed has to work both ways.
  // The two buttons also share an object name, so a search by that name alone cannot tell them
  // apart.
  ui::text_button(box, p.skin, "PausePressed", "RESUME", {0.5f, 0.0f}, {340, 70}, {0, 170}, true,
                  p.call(&MenuManager::PausePressed));
  ui::text_button(box, p.skin, "Restart", "RESTART", {0.5f, 0.0f}, {340, 60}, {0, 256}, false,
                  p.call(&MenuManager::Restart));
  ui::text_button(box, p.skin, "Home", "HOME", {0.5f, 0.0f}, {340, 60}, {0, 332}, false, p.button_function("Home"));
  return paused;
}

Object& build_win(Object& canvas, const CanvasParts& p, MenuManager& m) {
  Object& win = ui::screen(canvas, "WinScreen");
  m._WinScreen = &win;
  // A light dim: the celebration goes on behind the box, which stands right
  // of the middle so that the bike, a quarter of the way across, stays clear.
  ui::backdrop(win, "Dim", {0, 0, 0, 0.3f});
  // Shifted 150 to the right, the 620-wide box reaches from 160 left of the middle to 460 right of
  // it.
  Object& box = ui::panel(win, p.skin, "Box", {0.5f, 0.5f}, {620, 470}, {150, 0});
  title(box, "LEVEL COMPLETE!", 30, 52);
  // The stars the ride earned: each place shows a dim star, with its lit
  // one over it when earned.
  const TextureRef star = art::icon(art::Icon::star);
  // Without this, a second build with the same manager would append new stars after the old
  // handles, and entry i would no longer be star i + 1.
  m._WinStars.clear();
  for (int i = 0; i < medals::kMaxStars; ++i) {
    // The offset (i - 1) * 100 puts three stars at -100, 0 and 100. It centres the row for three
    // stars alone; another kMaxStars would need a different offset.
    auto& place = ui::picture(box, fmt::format("Star{}", i + 1), star, {0.5f, 0.0f}, {90, 90},
                              {static_cast<float>(i - 1) * 100.0f, 110}, kStarUnearned);
    place.raycast_target = false;
    // A child of its place, with the same size and centre, so it covers the dim star exactly.
    // Switching this child leaves the dim one showing.
    auto& lit = ui::picture(place.object(), "Lit", star, {0.5f, 0.5f}, {90, 90}, {0, 0}, kStarEarned);
    lit.raycast_target = false;
    m._WinStars.emplace_back(&lit.object());
  }
  // A gold badge beside the stars when the ride beat the level's best time.
  Object& badge = ui::node(box, "NewBest");
  // The badge spans 162 to 294 across, clear of the last star's edge at 145 and inside the box's
  // edge at 310. Its middle is at 135 + 20 = 155, level with the stars' middle at 110 + 45.
  badge.get_component<engine::UiRect>()->place({0.5f, 0.0f}, {132, 40}, {228, 135});
  auto& gold = badge.add_component<engine::UiImage>();
  gold.texture = p.skin.pill;
  // Half the badge's height of 40, so the unstretched ends make up the full height and stay round.
  gold.slice_border = 20.0f;
  gold.color = {1.0f, 0.80f, 0.20f, 1.0f};
  gold.raycast_target = false;
  // A fully transparent shadow turns the label's shadow off, since the text is dark on gold.
  ui::label(badge, "Label", "NEW BEST", Vec2(0.5f), {132, 40}, 18, {0, 0}, {0.22f, 0.13f, 0.02f, 1.0f}, true).shadow =
      Vec4(0.0f);
  badge.set_active(false);
  m._NewBest = &badge;
  m._WinLabel = &ui::label(box, "WinLabel", format_win_time(format_level_time(0.0f)), {0.5f, 0.0f}, {560, 50}, 36,
                           {0, 214}, palette::kText, true);
  ui::text_button(box, p.skin, "LoadNextLevelButtonPress", "NEXT LEVEL", {0.5f, 0.0f}, {360, 72}, {0, 282}, true,
                  p.call(&MenuManager::LoadNextLevelButtonPress));
  // One row under NEXT LEVEL: riding again, watching the ride, going home.
  // The box keeps its height: under it is the bottom banner's place.
  ui::text_button(box, p.skin, "PlayAgain", "REPLAY", {0.5f, 0.0f}, {172, 58}, {-188, 372}, false,
                  p.call(&MenuManager::PlayAgain));
  // The middle of three 172-wide buttons centred on -188, 0 and 188, with gaps of 16. The row ends
  // at 372 + 58 = 430, within the box's 470.
  add_watch_button(box, p.skin, m, {0, 372}, {172, 58});
  ui::text_button(box, p.skin, "Home", "HOME", {0.5f, 0.0f}, {172, 58}, {188, 372}, false, p.button_function("Home"));
  return win;
}

// The crash screen keeps the middle of the view clear, where the wreck
// tumbles: the word at the top, under the corner banners' row, and the ways
// on in the two bottom corners, either side of the bottom banner.
Object& build_crash(Object& canvas, const CanvasParts& p, MenuManager& m) {
  Object& crashed = ui::screen(canvas, "CrashedScreen");
  m._CrashedScreen = &crashed;
  ui::backdrop(crashed, "Dim", {0.20f, 0.02f, 0.02f, 0.16f});
  // A screen within the screen: the red dim belongs to the outer one, the words and buttons to
  // this one. As it starts hidden, the dim can appear first and the choices later.
  Object& sub = ui::screen(crashed, "CrashedSubScreen");
  m._CrashedSubScreen = &sub;
  auto& word = ui::label(sub, "Title", "CRASHED!", {0.5f, 0.0f}, {800, 90}, 68, {0, 96}, palette::kText, true);
  word.shadow = Vec4(0.0f, 0.0f, 0.0f, 0.75f);
  word.shadow_offset = Vec2(3.0f, 3.0f);
  m._CrashedLabel = &ui::label(sub, "CrashedLabel", "Try again, or go on from your checkpoint.", {0.5f, 0.0f},
                               {900, 40}, 26, {0, 180}, palette::kText);
  m._CrashedLabel->shadow = Vec4(0.0f, 0.0f, 0.0f, 0.8f);
  // Two ways back on the left: the course again from its start, or (after
  // every second crash) from the checkpoint last passed; on the right, skip
  // the level or go home.
  ui::panel(sub, p.skin, "LeftPanel", {0.0f, 1.0f}, {330, 176}, {20, -20});
  // The panels are made before the buttons so that they lie beneath them. The buttons are children
  // of `sub`, not of the panels, so their offsets count from the screen's corners: the left panel
  // covers 20 to 350 across, its buttons 40 to 330. Moving a panel means moving its buttons too.
  ui::panel(sub, p.skin, "RightPanel", {1.0f, 1.0f}, {330, 176}, {-20, -20});
  ui::text_button(sub, p.skin, "RestartCourse", "RETRY", {0.0f, 1.0f}, {290, 72}, {40, -112}, true,
                  p.call(&MenuManager::RestartCourse));
  // Calls Restart, the method behind the pause screen's RESTART, while RETRY above calls
  // RestartCourse. The two are not interchangeable.
  auto& checkpoint = ui::text_button(sub, p.skin, "Checkpoint", "CHECKPOINT", {0.0f, 1.0f}, {290, 60}, {40, -36}, false,
                                     p.call(&MenuManager::Restart));
  // Starts visible but not pressable; the manager enables it through its Checkpoint field.
  checkpoint.set_interactable(false);
  m.Checkpoint = &checkpoint;
  // An empty frame that holds the place of the skip button. The manager gets both the frame and
  // the button inside it, so either can be switched separately.
  Object& skip_frame = ui::node(sub, "skiplevelbutton");
  skip_frame.get_component<engine::UiRect>()->place({1.0f, 1.0f}, {290, 64}, {-40, -112});
  m.skiplevelbutton = &skip_frame;
  ui::text_button(skip_frame, p.skin, "SkipLevel", "SKIP LEVEL", {0.5f, 0.5f}, {290, 64}, {0, 0}, false,
                  p.call(&MenuManager::SkipLevel));
  // Relies on the button being the frame's first child; anything added to the frame before it
  // would be stored here instead.
  m._SkipLevel = skip_frame.child(0);
  ui::text_button(sub, p.skin, "Home", "HOME", {1.0f, 1.0f}, {290, 60}, {-40, -36}, false, p.button_function("Home"));
  sub.set_active(false);
  return crashed;
}

// While an ad is asked for: a small notice low in the middle, over a faint
// dim that still keeps taps from the screen's buttons.
Object& build_ad_notice(Object& canvas, const CanvasParts& p) {
  // Like the exit question, this stores no field and is identified by its place on the canvas.
  Object& notice = ui::screen(canvas, "AdLoadingNotice");
  ui::backdrop(notice, "Dim", {0, 0, 0, 0.12f});
  Object& box = ui::panel(notice, p.skin, "Box", {0.5f, 1.0f}, {300, 76}, {0, -100});
  // The spinner covers 20 to 72 from the box's left edge, and the text starts at 88.
  ui::spinner(box, "Spinner", {0.0f, 0.5f}, {52, 52}, {20, 0}, palette::kAccent);
  ui::label(box, "Text", "Loading...", {0.0f, 0.5f}, {200, 50}, 28, {88, 0}, palette::kText, true).align =
      engine::TextAlign::middle_left;
  return notice;
}

}  // namespace

// Fills in the manager's fields as it goes, so the manager must exist before the call. Children of
// the canvas are numbered in the order they are made, and later ones lie over earlier ones, so the
// order of the calls below sets both the indices and what covers what.
void build_canvas(engine::Scene& scene, MenuManager& m) {
  Object& canvas = scene.create("Canvas");
  canvas.add_component<engine::UiRect>().stretch();
  canvas.add_component<engine::UiCanvas>();
  // Both fields refer to the same object, so a change through one is seen through the other.
  m.canvas = &canvas;
  m.UICanvas = &canvas;
  CanvasParts parts{ui::Skin::make(), Ref<MenuManager>(m)};
  // The flows switch several screens by their place on the canvas: each one
  // must land where screens.h says.
  auto at = [&canvas](Screen screen, const Object& built) {
    // Runs straight after a screen is built, so a builder that is out of order, or that adds a
    // second child to the canvas, is caught at the first wrong place. The builders are called as
    // arguments of `at`, not inside the macro, so they would run even if the assertion were
    // compiled out.
    MR_ASSERT(canvas.child(screens::index(screen)) == &built);
  };

  Object& overlay = ui::backdrop(canvas, "Overlay", {0, 0, 0, 1});
  // Opaque black over the full canvas: it must start inactive or it would hide the game's view,
  // and it takes no taps while it is up.
  overlay.get_component<engine::UiImage>()->raycast_target = false;
  overlay.set_active(false);
  m._Overlay = overlay.get_component<engine::UiImage>();
  at(Screen::overlay, overlay);
  Object& vignette = ui::node(canvas, "Vignette");
  vignette.get_component<engine::UiRect>()->stretch();
  auto& shade = vignette.add_component<engine::UiImage>();
  shade.texture = art::vignette(256, 0.32f);
  shade.raycast_target = false;
  at(Screen::vignette, vignette);

  // The menus.
  at(Screen::main_menu, build_main_menu(canvas, parts, m));
  at(Screen::exit_confirmation, build_exit_confirmation(canvas, parts));
  at(Screen::settings, build_settings(canvas, parts, m));
  at(Screen::mode_select, build_mode_select(canvas, parts, m));
  // Three numberings meet here. Object names and manager fields count from an empty suffix, then 1
  // and 2, while the Screen values and the back buttons' names count from 1. So the stunt park,
  // mode 2, is _LevelSelect1, Screen::level_select2 and "LevelBack2".
  m._LevelSelect =
      &build_level_select(canvas, parts, "", "CLASSIC - SELECT A LEVEL", "LevelBack1", m._LevelButtonsContainer);
  at(Screen::level_select1, *m._LevelSelect);
  m._LevelSelect1 =
      &build_level_select(canvas, parts, "1", "STUNT PARK - SELECT A LEVEL", "LevelBack2", m._LevelButtonsContainer1);
  at(Screen::level_select2, *m._LevelSelect1);
  m._LevelSelect2 =
      &build_level_select(canvas, parts, "2", "COASTLINE - SELECT A LEVEL", "LevelBack3", m._LevelButtonsContainer2);
  at(Screen::level_select3, *m._LevelSelect2);
  // Loading, the ride, and the ends of a ride.
  at(Screen::load_screen, build_load_screen(canvas, m));
  at(Screen::game_screen1, build_hud(canvas, parts, m));
  at(Screen::game_screen2, build_drive_controls(canvas, parts, m));
  at(Screen::paused, build_pause(canvas, parts, m));
  at(Screen::win, build_win(canvas, parts, m));
  at(Screen::crashed, build_crash(canvas, parts, m));
  at(Screen::ad_loading_notice, build_ad_notice(canvas, parts));
  // Over everything, for any screen that needs it.
  at(Screen::alert_panel, build_alert_panel(canvas).object());
  // After every screen with a place: nothing counts it.
  build_replay_screen(canvas, parts.skin, m);
}

// Makes the template for one level button. The three textures are created once here and captured
// by value, so the buttons built from the template share them, and the lambda stays valid after
// this function returns.
engine::ObjectTemplate level_button_template() {
  const TextureRef unlocked = art::level_tile(false);
  const TextureRef locked = art::level_tile(true);
  const TextureRef star = art::icon(art::Icon::star);
  return engine::ObjectTemplate("LevelButton", [unlocked, locked, star](Object& root) {
    auto& rect = root.add_component<engine::UiRect>();
    rect.place({0.5f, 0.5f}, {120, 120});
    auto& image = root.add_component<engine::UiImage>();
    image.texture = unlocked;
    auto& button = root.add_component<engine::UiButton>();
    button.target = &image;
    auto& script = root.add_component<LevelButtonScript>();
    // The image starts with the unlocked tile; the script holds both tiles so that it can change
    // to the locked one.
    script.unlockimg = unlocked;
    script.lockimg = locked;
    // A handle and not the reference: a click that arrives after the script is gone then does
    // nothing.
    Ref<LevelButtonScript> handle(script);
    button.on_click.add([handle] {
      if (LevelButtonScript* s = handle.get()) s->LoadLevel();
    });
    // Left empty until the button is given its level. Raised by 22, the 64-high label covers -54
    // to 10 around the tile's middle, which leaves the lower part for the medals.
    ui::label(root, "Label", "", {0.5f, 0.5f}, {120, 64}, 48, {0, -22}, palette::kText, true);
    // Under the number: the level's stars and its best time.
    Object& medals = ui::node(root, "Medals");
    medals.get_component<engine::UiRect>()->place({0.5f, 0.5f}, {120, 56}, {0, 30});
    // The stars and the best time share this parent, so the script can hide them together.
    script._Medals = &medals;
    // The local object `medals` does not hide the namespace here, since a name before :: is never
    // taken as a variable.
    for (int i = 0; i < medals::kMaxStars; ++i) {
      // The win screen's layout at a smaller size: centres at -28, 0 and 28 for stars 26 wide,
      // again centred for three. They end at 2 + 26 = 28, just above the best time at 30.
      auto& place = ui::picture(medals, fmt::format("Star{}", i + 1), star, {0.5f, 0.0f}, {26, 26},
                                {static_cast<float>(i - 1) * 28.0f, 2}, kStarUnearned);
      place.raycast_target = false;
      auto& lit = ui::picture(place.object(), "Lit", star, {0.5f, 0.5f}, {26, 26}, {0, 0}, kStarEarned);
      lit.raycast_target = false;
      script.stars.emplace_back(&lit.object());
    }
    script._BestLabel = &ui::label(medals, "BestLabel", "", {0.5f, 0.0f}, {120, 24}, 18, {0, 30}, palette::kText);
  });
}

}  // namespace content
