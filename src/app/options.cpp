/*
 * Turns the argument list into an Options value or one error line, and works out the data folder.
 * parse_options walks the arguments once, left to right, checks each value as it reads it and
 * stops at the first bad one. Only after the last argument does conflicting_options look at the
 * combination, so the order on the command line does not affect which conflicts are found. Nothing
 * here prints or opens the named files; the caller does that with the result.
 */
#include "app/options.h"

#include "app/ride_driver.h"
#include "platform/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <span>

namespace app {
namespace {

// True only if the whole text is a number that fits T. from_chars stops at the first character it
// cannot use, so for "12x" it succeeds with 12 and the comparison of ptr with the end refuses the
// tail. out may have been written by then, so its value means nothing after a false. With the
// unsigned types used here a minus sign is refused as well.
template <class T>
bool parse_integer(std::string_view text, T& out) {
  if (text.empty()) return false;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && ptr == text.data() + text.size();
}

// As parse_integer, but from_chars also reads "inf" and "nan" as floats. The isfinite test keeps
// them out: a NaN would pass a caller's range check such as s < 0 || s > 60, because both
// comparisons are false for it.
bool parse_float(std::string_view text, float& out) {
  if (text.empty()) return false;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && ptr == text.data() + text.size() && std::isfinite(out);
}

// Options that cannot work together, told before anything starts rather
// than found out by a run that never ends or silently does less.
std::optional<std::string> conflicting_options(const Options& o) {
  // Each pair says whether an option was given and what to call it in the message. The first set
  // entry is reported, in table order rather than command-line order. A new option that needs a
  // ride belongs here, and so is refused by the alert demo, the ad test and the analytics report
  // together.
  const std::pair<bool, const char*> ride_options[] = {
      {!o.level.empty(), "--level"},        {!o.hold.empty(), "--hold"}, {o.autopilot, "--autopilot"},
      {o.seconds.has_value(), "--seconds"}, {o.report, "--report"},
  };
  if (o.alert_demo) {
    for (const auto& [given, name] : ride_options) {
      if (given) return fmt::format("--alert-demo cannot be used with {}: the alert demo has no ride", name);
    }
  }
  if (o.ad_test) {
    for (const auto& [given, name] : ride_options) {
      if (given) return fmt::format("--ad-test cannot be used with {}: the ad test screen has no ride", name);
    }
    if (o.alert_demo) return "--ad-test cannot be used with --alert-demo: each is a scene of its own";
  }
  // The replay options are missing from both tables because their own blocks below refuse the
  // analytics report.
  if (o.analytics_report) {
    // A non-zero frames can stand for "given" because the parser refuses --frames 0.
    const std::pair<bool, const char*> run_options[] = {
        {!o.script.empty(), "--script"}, {o.frames != 0, "--frames"}, {!o.screenshot.empty(), "--screenshot"},
        {o.alert_demo, "--alert-demo"},  {o.ad_test, "--ad-test"},
    };
    using OptionList = std::span<const std::pair<bool, const char*>>;
    // Spans let one loop run over both arrays without copying them, whatever their lengths.
    for (const OptionList list : {OptionList(ride_options), OptionList(run_options)}) {
      for (const auto& [given, name] : list) {
        if (given)
          return fmt::format("--analytics-report prints the record and exits: it cannot be used with {}", name);
      }
    }
  }
  if (o.headless && !o.screenshot.empty()) return "--screenshot needs a window: it cannot be used with --headless";
  if (!o.replay.empty()) {
    // A replay rides itself; only --report says how it went.
    const std::pair<bool, const char*> others[] = {
        {!o.level.empty(), "--level"},
        {!o.hold.empty(), "--hold"},
        {o.autopilot, "--autopilot"},
        {o.seconds.has_value(), "--seconds"},
        {o.alert_demo, "--alert-demo"},
        {o.analytics_report, "--analytics-report"},
        {!o.verify_replay.empty(), "--verify-replay"},
    };
    for (const auto& [given, name] : others) {
      if (given) return fmt::format("--replay plays a recorded ride: it cannot be used with {}", name);
    }
  }
  // main returns straight after verifying, before it would set up a script, a frame limit, a
  // screenshot or a ride report, so these would be silently ignored if accepted. --replay needs no
  // entry, since the block above has already refused the pair.
  if (!o.verify_replay.empty()) {
    const std::pair<bool, const char*> others[] = {
        {!o.level.empty(), "--level"},  {!o.hold.empty(), "--hold"},
        {o.autopilot, "--autopilot"},   {o.seconds.has_value(), "--seconds"},
        {o.report, "--report"},         {!o.script.empty(), "--script"},
        {o.frames != 0, "--frames"},    {!o.screenshot.empty(), "--screenshot"},
        {o.alert_demo, "--alert-demo"}, {o.analytics_report, "--analytics-report"},
    };
    for (const auto& [given, name] : others) {
      if (given)
        return fmt::format("--verify-replay rides the replay headless and exits: it cannot be used with {}", name);
    }
  }
  return std::nullopt;
}

}  // namespace

// The ranges and defaults are typed into the text by hand. Changing kMinFrameTime, kLevelCount or
// kRideStartAllowance does not change them here.
std::string usage_text() {
  return "usage: moto-ridge [options]\n"
         "  --help               show this text\n"
         "  --headless           no window, GL or audio device; a virtual clock\n"
         "  --data-dir DIR       where the store, log and analytics record live\n"
         "  --seed N             seed of the random generator (default 0)\n"
         "  --frames N           run N frames, then quit\n"
         "  --frame-time S       seconds per frame of a fixed clock, 0.001 to 1 (headless: 1/60); in a\n"
         "                       window it replaces the real clock, so a run repeats exactly\n"
         "  --script FILE        drive the game with a test script; exit 1 on a failed expectation\n"
         "  --fullscreen         fill the screen instead of a 1280x720 window\n"
         "  --gles               draw with OpenGL ES 3.0 instead of OpenGL 3.3 core\n"
         "  --no-vsync           do not wait for the display between frames (for measuring)\n"
         "  --screenshot FILE    write a PNG of the last frame drawn\n"
         "  --analytics-report   print the recorded analytics events and exit\n"
         "  --analytics-check STATUS\n"
         "                       what Firebase's dependency check reports: available (default),\n"
         "                       unavailable-disabled, -invalid, -missing, -permission, -updating,\n"
         "                       -update-required or -other\n"
         "  --analytics-check-delay S\n"
         "                       seconds the dependency check takes (default 0)\n"
         "  --level N|test       skip the menus and ride level N (1 to 40), or the built-in test course\n"
         "  --autopilot          the demo rider rides\n"
         "  --hold CONTROLS      hold controls from the start of the ride, comma-separated:\n"
         "                       accelerate, brake, back, forward\n"
         "  --seconds S          ride at most S seconds of game time, then quit; the whole run ends\n"
         "                       after S + 20 seconds even if the ride never starts (exit 1 then)\n"
         "  --report             print one JSON object about the ride when the run ends\n"
         "  --replay FILE        watch a recorded ride (a replay file), with the camera of a ride;\n"
         "                       with --report, print how it went when it ends\n"
         "  --verify-replay FILE ride a replay again headless, as fast as possible, and print whether\n"
         "                       it reaches the finish and in what time: exit 0 if that is what the\n"
         "                       file claims, 1 if not or if the file is refused\n"
         "  --alert-demo         show the alert panel's four forms, one after another\n"
         "  --ad-test            a screen of buttons that show every ad format, for trying them by hand\n"
         "  --ads SETTINGS       the simulated ad network, comma-separated key=value: fill, network_error,\n"
         "                       invalid_request, empty (a load with neither ad nor error), fail_show,\n"
         "                       init_fail (odds from 0 to 1), latency (S or MIN-MAX real seconds,\n"
         "                       default 0.3-1.5), reward_seconds (how long a rewarded ad plays,\n"
         "                       default 5), seed; e.g.\n"
         "                       --ads fill=0.5,latency=1.0,fail_show=0.1,seed=3\n"
         "  --consent ANSWER     the ad consent question, if nothing is stored yet: ask (the panel; the\n"
         "                       default in a window), accept (the default headless), decline, or fail\n"
         "  --ads-debug          the ad facade logs its status lines\n";
}

// Expects the arguments without the program name; an empty list gives the defaults. A
// single-valued option given twice keeps its last value, and a switch cannot be turned back by a
// later argument. After an error the options hold whatever was read up to that point, so the
// caller must look at error first.
ParseResult parse_options(const std::vector<std::string_view>& args) {
  ParseResult result;
  Options& o = result.options;
  auto fail = [&](std::string message) {
    result.error = std::move(message);
    return result;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Takes the next argument and moves i onto it, so that the loop's own step then skips it.
    // Whatever comes next counts as the value, even if it looks like an option: "--script
    // --headless" names a script file called --headless. At the end of the list it returns false
    // and leaves out untouched.
    auto value = [&](std::string_view& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string_view v;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--data-dir") {
      if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
      o.data_dir = std::filesystem::path(std::string(v));
    } else if (arg == "--seed") {
      if (!value(v) || !parse_integer(v, o.seed)) return fail("--seed needs a whole number of 0 or more");
    } else if (arg == "--frames") {
      // Zero is refused because Options uses it for a run without a frame limit.
      if (!value(v) || !parse_integer(v, o.frames) || o.frames == 0)
        return fail("--frames needs a whole number above 0");
    } else if (arg == "--frame-time") {
      float s = 0;
      // The bound itself is accepted: "0.001" parses to the same float as kMinFrameTime, which is
      // not less than itself.
      if (!value(v) || !parse_float(v, s) || s < kMinFrameTime || s > 1.0f)
        return fail("--frame-time needs seconds from 0.001 to 1");
      o.frame_time = s;
    } else if (arg == "--script") {
      if (!value(v) || v.empty()) return fail("--script needs a file");
      o.script = std::filesystem::path(std::string(v));
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--gles") {
      o.gles = true;
    } else if (arg == "--no-vsync") {
      o.vsync = false;
    } else if (arg == "--screenshot") {
      if (!value(v) || v.empty()) return fail("--screenshot needs a file");
      o.screenshot = std::filesystem::path(std::string(v));
    } else if (arg == "--analytics-report") {
      o.analytics_report = true;
    } else if (arg == "--analytics-check") {
      // A missing value and an unknown status both end as an empty optional, so one check and one
      // message cover them.
      const auto status = value(v) ? engine::parse_dependency_status(v) : std::nullopt;
      if (!status) return fail("--analytics-check needs a status such as available or unavailable-other");
      o.analytics_check = *status;
    } else if (arg == "--analytics-check-delay") {
      float s = 0;
      if (!value(v) || !parse_float(v, s) || s < 0.0f || s > 60.0f)
        return fail("--analytics-check-delay needs seconds from 0 to 60");
      o.analytics_check_seconds = s;
    } else if (arg == "--level") {
      std::uint32_t number = 0;
      // "test" skips the number check. Otherwise the text must parse completely and lie in range,
      // which is what lets main call std::stoi on the stored string without handling a failure.
      if (!value(v) || (v != "test" && (!parse_integer(v, number) || number == 0 || number > kLevelCount)))
        return fail(fmt::format("--level needs test or a level number from 1 to {}", kLevelCount));
      // Kept as text, not as number, because "test" shares the field and empty means that no level
      // was asked for.
      o.level = std::string(v);
    } else if (arg == "--autopilot") {
      o.autopilot = true;
    } else if (arg == "--hold") {
      const char* error = "--hold needs controls from accelerate, brake, back, forward, comma-separated";
      if (!value(v) || v.empty()) return fail(error);
      // A second --hold replaces the first list instead of adding to it.
      o.hold.clear();
      while (!v.empty()) {
        // Cuts one name off the front per round. For "brake,back" the comma is at 5, so the name
        // is "brake" and v becomes "back"; the next find gives npos, substr takes all that is
        // left, and v becomes empty, which ends the loop.
        const std::size_t comma = v.find(',');
        const std::string name(v.substr(0, comma));
        const auto& known = ride_control_names();
        if (std::find(known.begin(), known.end(), name) == known.end()) return fail(error);
        o.hold.push_back(name);
        v = comma == std::string_view::npos ? std::string_view{} : v.substr(comma + 1);
        // Catches a trailing comma: after "brake," the rest is empty and the loop would otherwise
        // end as if the list were complete.
        if (comma != std::string_view::npos && v.empty()) return fail(error);
      }
    } else if (arg == "--seconds") {
      float s = 0;
      if (!value(v) || !parse_float(v, s) || s <= 0.0f) return fail("--seconds needs seconds above 0");
      o.seconds = s;
    } else if (arg == "--report") {
      o.report = true;
    } else if (arg == "--replay") {
      if (!value(v) || v.empty()) return fail("--replay needs a replay file");
      o.replay = std::filesystem::path(std::string(v));
    } else if (arg == "--verify-replay") {
      if (!value(v) || v.empty()) return fail("--verify-replay needs a replay file");
      o.verify_replay = std::filesystem::path(std::string(v));
    } else if (arg == "--alert-demo") {
      o.alert_demo = true;
    } else if (arg == "--ad-test") {
      o.ad_test = true;
    } else if (arg == "--ads") {
      if (!value(v) || v.empty()) return fail("--ads needs settings such as fill=0.5,latency=1.0");
      // The sense is reversed here: a returned value is the error message, and an empty optional
      // means success. The settings are written straight into o.ads.
      if (auto error = engine::parse_sim_ads_settings(v, o.ads)) return fail(*error);
    } else if (arg == "--consent") {
      const auto answer = value(v) ? engine::parse_consent_answer(v) : std::nullopt;
      if (!answer) return fail("--consent needs accept, decline, ask or fail");
      // Without this option consent stays empty, and install_backends picks the default to suit a
      // window or a headless run.
      o.consent = *answer;
    } else if (arg == "--ads-debug") {
      o.ads_debug = true;
    } else {
      // A bare word and the form "--seed=5" land here too, since names are compared whole and
      // there are no positional arguments.
      return fail(fmt::format("unknown option {} (see --help)", engine::log_quote(arg)));
    }
  }
  // Has to wait for the end of the loop, as either option of a conflicting pair may come first.
  if (auto conflict = conflicting_options(o)) return fail(std::move(*conflict));
  return result;
}

// Only builds the path; main creates the folder. An environment variable that is set but empty
// counts as unset, so an empty XDG_DATA_HOME falls through to HOME instead of giving a relative
// path.
std::filesystem::path data_folder(const Options& options) {
  if (!options.data_dir.empty()) return options.data_dir;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "moto-ridge";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "moto-ridge";
  // With neither variable usable the folder depends on where the game is started, so a start from
  // another directory finds a different store.
  return std::filesystem::current_path() / "moto-ridge-data";
}

}  // namespace app
