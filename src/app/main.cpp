// moto-ridge: parses the options, sets up the backends and the scene list,
// and runs the frame loop.
#include "app/backends.h"
#include "app/direct_ride.h"
#include "app/options.h"
#include "app/replay_run.h"
#include "app/ride_driver.h"
#include "content/ad_test_scene.h"
#include "content/alert_panel.h"
#include "content/resources.h"
#include "content/scenes.h"
#include "content/test_course.h"
#include "platform/local_analytics/analytics_report.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/script.h"
#include "platform/sim_ads/ad_script.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/ui.h"
#include "platform/world.h"
#include "replay/replay_file.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

namespace {

// Watching a replay leaves the player's progress alone, yet keeps the
// player's answers: a copy in memory of the store, if there is one, so that
// the consent question already answered is not asked again and the settings
// hold, and nothing the watch does is written back.
std::unique_ptr<engine::Store> watch_store(const std::filesystem::path& path, engine::Log& log) {
  auto copy = std::make_unique<engine::MemoryStoreFile>();
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) copy->values = engine::open_sqlite_store(path, log)->load();
  return std::make_unique<engine::Store>(std::move(copy), log);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  const app::ParseResult parsed = app::parse_options(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "moto-ridge: %s\n", parsed.error.c_str());
    return 2;
  }
  const app::Options& options = parsed.options;
  if (options.help) {
    std::fputs(app::usage_text().c_str(), stdout);
    return 0;
  }

  if (!options.verify_replay.empty()) return app::verify_replay(options.verify_replay);
  std::shared_ptr<const replay::Replay> watched;
  if (!options.replay.empty()) {
    replay::DecodeResult read = replay::read_file(options.replay);
    if (!read) {
      std::fprintf(stderr, "moto-ridge: %s: refused: %s\n", options.replay.string().c_str(), read.error.c_str());
      return 1;
    }
    watched = std::make_shared<const replay::Replay>(std::move(*read.replay));
  }

  const std::filesystem::path data = app::data_folder(options);
  if (options.analytics_report) {
    const engine::AnalyticsReport report = engine::analytics_report(data / engine::kAnalyticsRecordFile);
    std::fputs(report.text.c_str(), stdout);
    return report.ok ? 0 : 1;
  }
  std::error_code ec;
  std::filesystem::create_directories(data, ec);

  engine::Log log;
  if (ec) {
    // The store and the analytics record say what that means for them.
    log.error("data folder {} cannot be made ({}); the log goes to the terminal only", data.string(), ec.message());
  } else {
    log.attach_file(data / "moto-ridge.log");
  }

  engine::WorldConfig config;
  // A fixed frame time replaces the real clock, in a window too (recordings,
  // window tests): every such run repeats exactly.
  config.virtual_clock = options.headless || options.frame_time.has_value();
  config.seed = options.seed;
  config.data_dir = data;
  if (options.frame_time) config.frame_time = *options.frame_time;
  engine::World world(config, &log);
  // A headless run has nobody at a desktop to read a web page (soak runs
  // would start a browser each time a button asks for one).
  if (options.headless) world.device().set_opens_urls(false);
  world.set_store(watched ? watch_store(data / "store.db", log)
                          : std::make_unique<engine::Store>(engine::open_sqlite_store(data / "store.db", log), log));
  app::BackendOptions backends{
      .headless = options.headless, .fullscreen = options.fullscreen, .gles = options.gles, .vsync = options.vsync};
  backends.analytics.firebase = {.dependency_check = options.analytics_check,
                                 .dependency_check_seconds = options.analytics_check_seconds};
  backends.ads = options.ads;
  backends.consent = options.consent;
  if (!app::install_backends(world, backends)) return 1;

  const content::SceneSettings scene_settings{.ads = {.debug_mode = options.ads_debug}};
  std::vector<engine::SceneDefinition> scenes = options.alert_demo ? std::vector{content::alert_demo_scene()}
                                                : options.ad_test  ? std::vector{content::ad_test_scene(scene_settings)}
                                                                   : content::scene_list(scene_settings);
  const bool test_course = options.level == "test";
  if (test_course) scenes.push_back(content::test_course());
  world.scene().set_scene_list(std::move(scenes));
  content::register_resources(world);
  if (options.autopilot) app::add_autopilot(world);

  std::unique_ptr<app::RideDriver> ride;
  if (!watched && (!options.level.empty() || !options.hold.empty() || options.seconds || options.report)) {
    ride = std::make_unique<app::RideDriver>(world, app::RideSettings{options.level, options.hold, options.seconds});
    ride->attach();
  }

  std::unique_ptr<engine::ScriptRunner> script;
  if (!options.script.empty()) {
    script = std::make_unique<engine::ScriptRunner>(world);
    engine::add_ui_script_commands(*script);
    engine::add_ad_script_commands(*script);
    if (!script->load_file(options.script)) {
      std::fprintf(stderr, "moto-ridge: %s\n", script->error().c_str());
      return 2;
    }
    script->attach();
  }

  // The screenshot is of the last frame: the one --frames ends on, or the
  // one in which the script, the window or the game asked to quit.
  if (!options.screenshot.empty()) {
    world.add_before_draw_hook([&world, &options, asked = false]() mutable {
      if (asked || !((options.frames && world.time().frame() == options.frames) || world.quit_requested())) return;
      asked = true;
      world.renderer().request_screenshot(options.screenshot);
    });
  }

  // --seconds bounds the whole run, whatever happens in it: a level that
  // cannot be loaded, a scene that is missing, a game paused for ever. Real
  // time counts, since game time may stand still; headless it is the virtual
  // clock's.
  bool ride_never_started = false;
  if (ride && options.seconds) {
    const double limit =
        static_cast<double>(*options.seconds + app::kRideStartAllowance) + app::RideDriver::kAfterOutcome;
    world.add_frame_hook([&world, &ride, &ride_never_started, limit, asked = false]() mutable {
      if (asked || world.time().real_time() < limit) return;
      asked = true;
      ride_never_started = ride->ride_time() <= 0.0 && !ride->crashed() && !ride->finished();
      if (ride_never_started) {
        world.log().error("the ride did not start within {:g} seconds; the run ends", limit);
      } else {
        world.log().info("the run ends at its limit of {:g} seconds", limit);
      }
      world.request_quit();
    });
  }

  if (watched) {
    app::watch_replay(world, watched);
  } else if (test_course) {
    world.scene().load_now(content::kTestCourse);
  } else if (!options.level.empty()) {
    app::start_level(world, std::stoi(options.level), scene_settings);
  } else {
    world.scene().load_now(0);
  }
  const auto wall_start = std::chrono::steady_clock::now();
  world.run(options.frames);
  if (ride && options.report) std::printf("%s\n", ride->report().c_str());
  if (watched && options.report) {
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall_start;
    std::printf("%s\n", app::watch_report(options.replay, wall.count()).c_str());
  }
  if (script && script->exit_code() != 0) return script->exit_code();
  return ride_never_started ? 1 : 0;
}
