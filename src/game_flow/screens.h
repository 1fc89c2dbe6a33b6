// The screens of the game's canvas, by their place among the canvas's
// children. The Game scene builds them in this order (and checks it); the
// flows that switch screens by place rather than by a field of the manager
// (the menu buttons, the ad break, the ad-loading notice) name them here.
#pragma once

#include <cstddef>

namespace screens {

enum class Screen : std::size_t {
  overlay = 0,            ///< the fade over the 3D scene, beneath every screen
  vignette = 1,           ///< the darkened edges
  main_menu = 2,          ///< _MainMenu
  exit_confirmation = 3,  ///< "QUIT THE GAME?"
  settings = 4,
  mode_select = 5,         ///< _ModeSelect
  level_select1 = 6,       ///< _LevelSelect: mode 1's levels
  level_select2 = 7,       ///< _LevelSelect1: mode 2's levels
  level_select3 = 8,       ///< _LevelSelect2: mode 3's levels
  load_screen = 9,         ///< _LoadScreen
  game_screen1 = 10,       ///< _GameScreen1: the heads-up display
  game_screen2 = 11,       ///< _GameScreen2: the drive controls
  paused = 12,             ///< _PausedScreen
  win = 13,                ///< _WinScreen
  crashed = 14,            ///< _CrashedScreen
  ad_loading_notice = 15,  ///< shown while an interstitial may come up
  alert_panel = 16,        ///< over everything, for any screen
};

/// The screen's place among the canvas's children.
constexpr std::size_t index(Screen screen) { return static_cast<std::size_t>(screen); }

}  // namespace screens
