// Level select: the button component, the three building sequences and the
// way to the mode-select screen.
#include "ads/ads_controller.h"
#include "game_flow/corner_banners.h"
#include "game_flow/game_modes.h"
#include "game_flow/hud_text.h"
#include "game_flow/level_button_script.h"
#include "game_flow/medals.h"
#include "game_flow/menu_manager.h"
#include "game_flow/progress.h"
#include "platform/store.h"

// Fills the level-select containers with buttons and turns a press on one into a level load. A
// populate sequence empties its container, waits briefly, then creates the buttons and gives each
// its number; that call reads the mode flags and the store to settle lock, stars and best time. A
// press goes through MenuManager::Instance to the level loader. The mode flags must be set before
// the buttons are numbered, because a button looks only at the selected mode's unlock value.
void LevelButtonScript::SetLevelNumber(int levelNumber) {
  _Text = object().get_component_in_children<engine::UiText>(true);
  LevelName = levelNumber;
  LevelLocked = true;
  const struct {
    bool selected;
    modes::Mode mode;
  } choices[] = {
      {MenuManager::m1, modes::Mode::one}, {MenuManager::m2, modes::Mode::two}, {MenuManager::m3, modes::Mode::three}};
  for (const auto& choice : choices) {
    // The stored value acts as the highest open level: at 12, level 12 opens and level 13 stays
    // locked. With no flag set, nothing opens.
    if (choice.selected && store().get_int(progress::unlock_key(choice.mode)) >= LevelName) LevelLocked = false;
  }

  auto* image = object().get_component<engine::UiImage>();
  if (_Medals) _Medals->set_active(!LevelLocked);
  if (LevelLocked) {
    if (image) image->texture = lockimg;
    // A locked button keeps the label, stars and best time it had before this call; only the
    // picture and the hidden medals show its state.
    return;
  }
  if (_Text) _Text->text = std::to_string(modes::number_within_mode(LevelName));
  if (image) image->texture = unlockimg;
  const int earned = medals::stored_stars(store(), LevelName);
  for (std::size_t i = 0; i < stars.size(); ++i) {
    // Two earned stars light indexes 0 and 1 and hide index 2.
    if (stars[i]) stars[i]->set_active(static_cast<int>(i) < earned);
  }
  if (_BestLabel) {
    const std::string best = progress::best_time_key(LevelName);
    _BestLabel->text = store().has(best) ? format_level_time(store().get_float(best)) : std::string();
  }
}

void LevelButtonScript::LoadLevel() {
  MenuManager* manager = MenuManager::Instance.get();
  if (manager) {
    manager->PlayButtonSound();
    if (!LevelLocked) manager->LoadLevel(LevelName);
  }
  // Runs for a locked level too, and without a manager.
  corner_banners::show(false);
}

void MenuManager::LoadLevelSelect() {
  start_named("PopulateLevelButtons", PopulateLevelButtons());
  start_named("LoadLevelSelectCoroutine", LoadLevelSelectCoroutine());
}

void MenuManager::LoadLevelSelect1() {
  start_named("PopulateLevelButtons1", PopulateLevelButtons1());
  start_named("LoadLevelSelectCoroutine", LoadLevelSelectCoroutine());
}

void MenuManager::LoadLevelSelect2() {
  start_named("PopulateLevelButtons2", PopulateLevelButtons2());
  start_named("LoadLevelSelectCoroutine", LoadLevelSelectCoroutine());
}

engine::Sequence MenuManager::LoadLevelSelectCoroutine() {
  time().set_scale(1.0f);
  start_named("FadeMusic", FadeMusic(true));
  if (engine::Object* bike = scene().find("MotoCS(Clone)")) scene().destroy(*bike);
  for (const engine::ObjectRef* screen : {&_WinScreen, &_PausedScreen, &_GameScreen1, &_GameScreen2, &_MainMenu}) {
    if (*screen) (*screen)->set_active(false);
  }
  if (_ModeSelect) _ModeSelect->set_active(true);
  co_await engine::next_frame();
}

// The container is taken by value so that the reference lives in the sequence across the wait,
// after the wrapper that passed it has returned.
engine::Sequence MenuManager::populate(engine::ObjectRef container, int first, int last) {
  if (!container) co_return;
  for (engine::Object* old_button : container->children()) scene().destroy(*old_button);
  co_await engine::wait_seconds(0.1);
  // Checked again because the container can go away during the wait.
  if (!container || !_LevelButtonPrefab) co_return;
  for (int n = first; n <= last; ++n) {
    engine::Object& button = scene().instantiate(_LevelButtonPrefab, container.get());
    button.set_name("Level" + std::to_string(n));
    if (auto* script = button.get_component<LevelButtonScript>()) script->SetLevelNumber(n);
  }
}

engine::Sequence MenuManager::PopulateLevelButtons() {
  return populate(_LevelButtonsContainer, modes::first_level(modes::Mode::one), modes::last_level(modes::Mode::one));
}
engine::Sequence MenuManager::PopulateLevelButtons1() {
  return populate(_LevelButtonsContainer1, modes::first_level(modes::Mode::two), modes::last_level(modes::Mode::two));
}
// Mode 3 runs to the scene's last level.
engine::Sequence MenuManager::PopulateLevelButtons2() {
  return populate(_LevelButtonsContainer2, modes::first_level(modes::Mode::three), _NumberLevels);
}
