#include "content/replay_screens.h"

#include "game_flow/hud_text.h"
#include "game_flow/menu_manager.h"

namespace content {
namespace {

namespace palette = art::palette;

// A button's action that reaches the manager through its handle.
std::function<void()> call(MenuManager& manager, void (MenuManager::*op)()) {
  engine::Ref<MenuManager> m(&manager);
  return [m, op] {
    if (MenuManager* mm = m.get()) (mm->*op)();
  };
}

}  // namespace

engine::Object& build_replay_screen(engine::Object& canvas, const ui::Skin& skin, MenuManager& m) {
  engine::Object& screen = ui::screen(canvas, "ReplayScreen");
  m._ReplayScreen = &screen;
  engine::Object& bar =
      ui::panel(screen, skin, "TopBar", {0.5f, 0.0f}, {420, 92}, {0, 12}, {0.05f, 0.06f, 0.10f, 0.62f});
  ui::label(bar, "ReplayTitle", "REPLAY", {0.5f, 0.0f}, {400, 30}, 24, {0, 8}, palette::kTextDim, true);
  m._ReplayTimeLabel = &ui::label(bar, "ReplayTimeLabel", format_level_time(0.0f), {0.5f, 0.0f}, {400, 50}, 40, {0, 36},
                                  palette::kText, true);
  ui::text_button(screen, skin, "EndWatch", "BACK", {0.0f, 0.0f}, {180, 60}, {24, 22}, false,
                  call(m, &MenuManager::EndWatch))
      .cancel = true;
  return screen;
}

void add_watch_button(engine::Object& box, const ui::Skin& skin, MenuManager& m, engine::Vec2 position,
                      engine::Vec2 size) {
  ui::text_button(box, skin, "WatchReplay", "WATCH", {0.5f, 0.0f}, size, position, false,
                  call(m, static_cast<void (MenuManager::*)()>(&MenuManager::WatchReplay)));
}

void add_ghost_switch(engine::Object& box, const ui::Skin& skin, MenuManager& m) {
  // The panel grows by a row for it, downwards and upwards alike (it is
  // centred): what hangs from its top stays, what stands on its bottom goes
  // down with it.
  constexpr float kRow = 64.0f;
  auto* rect = box.get_component<engine::UiRect>();
  const float below_the_rest = rect->size_delta.y - 100.0f;  // under the rows above BACK
  rect->size_delta.y += kRow;
  engine::UiButton& button = ui::text_button(box, skin, "GhostButton", "GHOST: ON", {0.5f, 0.0f}, {260, 48},
                                             {0, below_the_rest}, false, call(m, &MenuManager::GhostButton));
  m._GhostLabel = button.object().get_component_in_children<engine::UiText>(true);
}

}  // namespace content
