/*
 * Checks the command line by handing argument lists to app::parse_options and reading back the two
 * halves of its result: error, which is empty on success, and options, which holds the parsed
 * values. Tests of good input assert an empty error before they look at a value. Tests of bad
 * input mostly keep a table of argument lists, each with the message it must give, and loop over
 * it. Except for one partial match, messages are compared whole, so rewording one in the parser
 * means changing it here too. The tests share no state and can run in any order.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>

namespace {

TEST(Options, GoodOptionsParse) {
  const auto r = app::parse_options(
      {"--headless", "--frames", "600", "--seed", "7", "--data-dir", "/tmp/x", "--frame-time", "0.02"});
  // An assertion, not an expectation: a failed parse ends the test here, before frame_time is
  // dereferenced below.
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.frames, 600u);
  EXPECT_EQ(r.options.seed, 7u);
  EXPECT_EQ(r.options.data_dir, "/tmp/x");
  EXPECT_FLOAT_EQ(*r.options.frame_time, 0.02f);
  // Not among the arguments, so this is the default: vsync stays on until --no-vsync turns it off,
  // as the second parse shows.
  EXPECT_TRUE(r.options.vsync);

  const auto window = app::parse_options({"--fullscreen", "--gles", "--no-vsync", "--screenshot", "shot.png"});
  ASSERT_EQ(window.error, "");
  EXPECT_TRUE(window.options.fullscreen);
  EXPECT_TRUE(window.options.gles);
  EXPECT_FALSE(window.options.vsync);
  EXPECT_EQ(window.options.screenshot, "shot.png");
  // Back to the first result, which was parsed without --alert-demo, to show that the flag is off
  // unless given.
  EXPECT_FALSE(r.options.alert_demo);
  EXPECT_TRUE(app::parse_options({"--alert-demo"}).options.alert_demo);
}

TEST(Options, BadOptionsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string_view> args;
    const char* error;
  };
  // A missing value and an unusable one give the same message, so each option has one line to
  // learn. "12x" shows that the whole text must be a number, not just its start, and "1e-9" that a
  // readable number below the 0.001 limit is still refused.
  const Case cases[] = {
      {{"--bogus"}, "unknown option \"--bogus\" (see --help)"},
      {{"--frames"}, "--frames needs a whole number above 0"},
      {{"--frames", "0"}, "--frames needs a whole number above 0"},
      {{"--frames", "-5"}, "--frames needs a whole number above 0"},
      {{"--frames", "12x"}, "--frames needs a whole number above 0"},
      {{"--seed", "many"}, "--seed needs a whole number of 0 or more"},
      {{"--frame-time", "0"}, "--frame-time needs seconds from 0.001 to 1"},
      {{"--frame-time", "1e-9"}, "--frame-time needs seconds from 0.001 to 1"},
      {{"--data-dir"}, "--data-dir needs a folder"},
      {{"--script"}, "--script needs a file"},
      {{"--screenshot"}, "--screenshot needs a file"},
  };
  // The error is a string object, so this compares the text itself and not two pointers.
  for (const Case& c : cases) EXPECT_EQ(app::parse_options(c.args).error, c.error);
}

// Each of these would run and never do what it asks: a ride in a scene
// without one, a screenshot with nothing drawn, a game that exits at once.
TEST(Options, OptionsThatCannotWorkTogetherAreRefused) {
  struct Case {
    std::vector<std::string_view> args;
    const char* error;
  };
  // The refusal must not depend on the order of the arguments: --alert-demo comes first in one row
  // and last in another, yet it leads the message in both. Where two options clash with it, as
  // --level and --seconds do in the first row, only one is reported.
  const Case cases[] = {
      {{"--alert-demo", "--level", "3", "--seconds", "5"},
       "--alert-demo cannot be used with --level: the alert demo has no ride"},
      {{"--seconds", "5", "--alert-demo"}, "--alert-demo cannot be used with --seconds: the alert demo has no ride"},
      {{"--alert-demo", "--autopilot"}, "--alert-demo cannot be used with --autopilot: the alert demo has no ride"},
      {{"--ad-test", "--level", "2"}, "--ad-test cannot be used with --level: the ad test screen has no ride"},
      {{"--ad-test", "--alert-demo"}, "--ad-test cannot be used with --alert-demo: each is a scene of its own"},
      {{"--headless", "--screenshot", "shot.png"}, "--screenshot needs a window: it cannot be used with --headless"},
      {{"--analytics-report", "--script", "a.script"},
       "--analytics-report prints the record and exits: it cannot be used with --script"},
      {{"--analytics-report", "--level", "2"},
       "--analytics-report prints the record and exits: it cannot be used with --level"},
      {{"--replay", "best.replay", "--autopilot"},
       "--replay plays a recorded ride: it cannot be used with --autopilot"},
      {{"--level", "3", "--replay", "best.replay"}, "--replay plays a recorded ride: it cannot be used with --level"},
      {{"--verify-replay", "best.replay", "--report"},
       "--verify-replay rides the replay headless and exits: it cannot be used with --report"},
      {{"--verify-replay", "best.replay", "--frames", "10"},
       "--verify-replay rides the replay headless and exits: it cannot be used with --frames"},
      {{"--replay"}, "--replay needs a replay file"},
      {{"--verify-replay"}, "--verify-replay needs a replay file"},
  };
  for (const Case& c : cases) EXPECT_EQ(app::parse_options(c.args).error, c.error);
  // The other side of the rule: these combinations look close to the refused ones but do make
  // sense, so a check that became too broad would fail here. For example, --replay clashes with
  // --autopilot and --level but goes with --report and --frames, while --verify-replay refuses
  // both of those and still accepts a redundant --headless.
  for (const auto& args : std::vector<std::vector<std::string_view>>{
           {"--headless", "--alert-demo", "--frames", "600", "--script", "a.script"},
           {"--ad-test", "--ads", "reward_seconds=2", "--script", "a.script"},
           {"--analytics-report", "--headless", "--data-dir", "/tmp/x"},
           {"--level", "test", "--frame-time", "0.001", "--seconds", "5", "--script", "a.script"},
           {"--replay", "best.replay", "--headless", "--report", "--frames", "900"},
           {"--verify-replay", "best.replay", "--headless", "--data-dir", "/tmp/x"}}) {
    // The first argument is printed on failure to tell which list was refused, so no list may be
    // empty.
    EXPECT_EQ(app::parse_options(args).error, "") << args.front();
  }
}

TEST(Options, AnalyticsOptionsParse) {
  const auto r = app::parse_options(
      {"--analytics-check", "unavailable-update-required", "--analytics-check-delay", "2.5", "--analytics-report"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.analytics_check, engine::DependencyStatus::unavailable_update_required);
  EXPECT_FLOAT_EQ(r.options.analytics_check_seconds, 2.5f);
  EXPECT_TRUE(r.options.analytics_report);
  // With no arguments at all the parse succeeds and the check reports available, so a plain run
  // needs no analytics option.
  EXPECT_EQ(app::parse_options({}).options.analytics_check, engine::DependencyStatus::available);

  // One message covers both a missing status and an unknown one. The delay's range is probed just
  // outside its two ends, with -1 and 61.
  const char* check_error = "--analytics-check needs a status such as available or unavailable-other";
  const char* delay_error = "--analytics-check-delay needs seconds from 0 to 60";
  EXPECT_EQ(app::parse_options({"--analytics-check"}).error, check_error);
  EXPECT_EQ(app::parse_options({"--analytics-check", "broken"}).error, check_error);
  EXPECT_EQ(app::parse_options({"--analytics-check-delay", "-1"}).error, delay_error);
  EXPECT_EQ(app::parse_options({"--analytics-check-delay", "61"}).error, delay_error);
}

TEST(Options, AdOptionsParse) {
  const auto r = app::parse_options(
      {"--ads", "fill=0.5,latency=1.0,fail_show=0.1,seed=3,reward_seconds=2", "--consent", "decline", "--ads-debug"});
  ASSERT_EQ(r.error, "");
  EXPECT_DOUBLE_EQ(r.options.ads.fill, 0.5);
  // A single latency is a range of no width: latency=1.0 sets both the minimum and the maximum to
  // 1.0.
  EXPECT_DOUBLE_EQ(r.options.ads.latency_min, 1.0);
  EXPECT_DOUBLE_EQ(r.options.ads.latency_max, 1.0);
  EXPECT_DOUBLE_EQ(r.options.ads.fail_show, 0.1);
  EXPECT_EQ(r.options.ads.seed, 3u);
  EXPECT_DOUBLE_EQ(r.options.ads.reward_seconds, 2.0);
  EXPECT_DOUBLE_EQ(r.options.ads.network_error, 0.0) << "what is not named keeps its default";
  EXPECT_EQ(r.options.consent, engine::ConsentAnswer::decline);
  EXPECT_TRUE(r.options.ads_debug);

  // The dash form fills the two ends separately, 0.2 and 0.4. The odds here include 0 and 1
  // themselves, which are both allowed.
  const auto range = app::parse_options({"--ads", "latency=0.2-0.4,empty=1,network_error=0,invalid_request=0.25"});
  ASSERT_EQ(range.error, "");
  EXPECT_DOUBLE_EQ(range.options.ads.latency_min, 0.2);
  EXPECT_DOUBLE_EQ(range.options.ads.latency_max, 0.4);
  EXPECT_DOUBLE_EQ(range.options.ads.empty, 1.0);
  EXPECT_DOUBLE_EQ(range.options.ads.invalid_request, 0.25);
  const auto none = app::parse_options({});
  // Consent has no default answer: it stays empty unless --consent is given, so "not told" can be
  // told apart from decline.
  EXPECT_FALSE(none.options.consent);
  EXPECT_FALSE(none.options.ads_debug);
  EXPECT_DOUBLE_EQ(none.options.ads.latency_min, 0.3);
  EXPECT_DOUBLE_EQ(none.options.ads.latency_max, 1.5);

  struct Case {
    std::vector<std::string_view> args;
    const char* error;
  };
  // A bad setting is named in the message by its own key, not just by --ads. "latency=2-1" has two
  // valid numbers but in falling order, and "fill=0.5," is refused for its empty last entry even
  // though the setting before it is good.
  const Case cases[] = {
      {{"--ads"}, "--ads needs settings such as fill=0.5,latency=1.0"},
      {{"--ads", "fill=2"}, "--ads: fill needs odds from 0 to 1"},
      {{"--ads", "fail_show=-0.1"}, "--ads: fail_show needs odds from 0 to 1"},
      {{"--ads", "latency=2-1"}, "--ads: latency needs seconds from 0 to 60, or MIN-MAX"},
      {{"--ads", "latency=fast"}, "--ads: latency needs seconds from 0 to 60, or MIN-MAX"},
      {{"--ads", "seed=x"}, "--ads: seed needs a whole number of 0 or more"},
      {{"--ads", "reward_seconds=0"}, "--ads: reward_seconds needs seconds above 0 and at most 60"},
      {{"--ads", "fill=0.5,"}, "--ads ends with a comma"},
      {{"--ads", "fill"}, "--ads: \"fill\" is not key=value"},
      {{"--consent"}, "--consent needs accept, decline, ask or fail"},
      {{"--consent", "yes"}, "--consent needs accept, decline, ask or fail"},
  };
  for (const Case& c : cases) EXPECT_EQ(app::parse_options(c.args).error, c.error);
  // Only the part that names the unknown key is checked, which leaves the rest of the message free
  // to change.
  EXPECT_NE(app::parse_options({"--ads", "speed=3"}).error.find("unknown setting \"speed\""), std::string::npos);
}

TEST(Options, RideOptionsParse) {
  const auto r = app::parse_options({"--level", "test", "--hold", "accelerate,back", "--seconds", "20", "--report"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.level, "test");
  // The list keeps the order it was typed in. The outer parentheses are needed because the macro
  // would otherwise split its arguments at the comma inside the braces.
  EXPECT_EQ(r.options.hold, (std::vector<std::string>{"accelerate", "back"}));
  EXPECT_FLOAT_EQ(*r.options.seconds, 20.0f);
  EXPECT_TRUE(r.options.report);
  // The level is kept as text, since it may be the word test as well as a number.
  EXPECT_EQ(app::parse_options({"--level", "12"}).options.level, "12");

  const char* level_error = "--level needs test or a level number from 1 to 40";
  const char* hold_error = "--hold needs controls from accelerate, brake, back, forward, comma-separated";
  // 0 and 41 lie just outside the range of 1 to 40; a missing value and a word other than test
  // fail in the same way.
  for (const auto& args :
       std::vector<std::vector<std::string_view>>{{"--level"}, {"--level", "0"}, {"--level", "x"}, {"--level", "41"}}) {
    EXPECT_EQ(app::parse_options(args).error, level_error);
  }
  // Empty entries are refused at either end of the list, and names are case-sensitive:
  // "Accelerate" is not "accelerate".
  for (const auto& args : std::vector<std::vector<std::string_view>>{
           {"--hold"}, {"--hold", "jump"}, {"--hold", "accelerate,"}, {"--hold", ",brake"}, {"--hold", "Accelerate"}}) {
    EXPECT_EQ(app::parse_options(args).error, hold_error);
  }
  // The limit itself is excluded: a ride of 0 seconds is refused.
  EXPECT_EQ(app::parse_options({"--seconds", "0"}).error, "--seconds needs seconds above 0");
}

}  // namespace
