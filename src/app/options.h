// The command line of moto-ridge.
#pragma once

#include "game_flow/game_modes.h"
#include "platform/firebase_analytics.h"
#include "platform/sim_ads/sim_ads_settings.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

/// Levels of the game (the last level of mode 3).
inline constexpr std::uint32_t kLevelCount = modes::kLastLevel;
/// The shortest --frame-time, in seconds: a thousand frames a second. Below
/// it a ride of a few seconds would take billions of frames.
inline constexpr float kMinFrameTime = 0.001f;
/// Seconds of the whole run, beyond --seconds, that the ride may take to
/// start (the load screen and the count-down take about ten).
inline constexpr float kRideStartAllowance = 20.0f;

struct Options {
  bool help = false;
  bool headless = false;
  std::filesystem::path data_dir;  ///< empty: the user's data folder
  std::uint64_t seed = 0;
  std::uint64_t frames = 0;         ///< 0: run until quit
  std::optional<float> frame_time;  ///< seconds per frame of a fixed clock, kMinFrameTime to 1
  std::filesystem::path script;
  bool fullscreen = false;           ///< desktop-sized fullscreen window
  bool gles = false;                 ///< OpenGL ES 3.0 context instead of OpenGL 3.3 core
  bool vsync = true;                 ///< --no-vsync: frames as fast as they draw
  std::filesystem::path screenshot;  ///< PNG of the last frame drawn; empty: none
  bool analytics_report = false;     ///< print the analytics record and exit
  engine::DependencyStatus analytics_check = engine::DependencyStatus::available;  ///< Firebase's check result
  float analytics_check_seconds = 0.0f;  ///< wall-clock seconds the check takes
  bool alert_demo = false;               ///< start in the alert panel's demo scene
  bool ad_test = false;                  ///< start in the ad test screen (every ad format by hand)
  std::string level;                     ///< --level: "test" or a level number; empty: the menus
  bool autopilot = false;                ///< --autopilot: the demo rider rides
  std::vector<std::string> hold;         ///< --hold: controls held from the start of the ride
  std::optional<float> seconds;          ///< --seconds: game seconds of riding, then quit (see kRideStartAllowance)
  bool report = false;                   ///< --report: one JSON line about the ride at the end
  std::filesystem::path replay;          ///< --replay: a replay file to watch; empty: none
  std::filesystem::path verify_replay;   ///< --verify-replay: a replay file to ride again and check

  // The simulated ad network and its consent question.
  engine::SimAdsSettings ads;                    ///< --ads: how the network behaves
  std::optional<engine::ConsentAnswer> consent;  ///< --consent; none: the panel asks in a window, headless accepts
  bool ads_debug = false;                        ///< --ads-debug: the ad facade's status lines reach the log
};

/// Result of parsing: the options, or one line saying what is wrong (an
/// option that is unknown or malformed, or options that cannot work
/// together, such as --alert-demo with --level).
struct ParseResult {
  Options options;
  std::string error;  ///< empty on success
};

ParseResult parse_options(const std::vector<std::string_view>& args);

/// The text of --help.
std::string usage_text();

/// The data folder: --data-dir, else $XDG_DATA_HOME/moto-ridge, else
/// ~/.local/share/moto-ridge.
std::filesystem::path data_folder(const Options& options);

}  // namespace app
