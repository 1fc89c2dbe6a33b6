// The ad test screen in a real window, checked on its screenshots: the
// buttons with the three banners where their slots put them, and a rewarded
// test ad with its count-down. Needs a display (scripts/test starts Xvfb);
// skips without one. The PNGs are kept in $MR_TEST_TMP/ad-test-shots for a
// person to look at.
#include "support/png_image.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using testing_support::Image;

bool display_available() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// Runs the ad test screen in a window on a fixed clock of 20 frames a
// second, with quick loads, through `script`; returns the last frame, also
// kept as `name`.png.
Image shot_after(const std::string& script, const std::string& name) {
  testing_support::TempDir dir;
  std::ofstream(dir / "screen.script") << "frames 2\nwait-real 4.5\n" << script;
  const char* base = std::getenv("MR_TEST_TMP");
  const std::filesystem::path shots = std::filesystem::path(base && *base ? base : "/tmp") / "ad-test-shots";
  std::filesystem::create_directories(shots);
  const std::filesystem::path png = shots / (name + ".png");
  const auto r = testing_support::run_game(
      MR_GAME_BINARY, "--ad-test --frame-time 0.05 --no-vsync --consent accept --ads latency=0.3 --data-dir " +
                          dir.path().string() + " --script " + (dir / "screen.script").string() + " --screenshot " +
                          png.string());
  EXPECT_EQ(r.code, 0) << r.output;
  return testing_support::read_png(png);
}

bool orange(glm::ivec3 c) { return c.r > 200 && c.g > 90 && c.g < 190 && c.b < 90; }
bool white(glm::ivec3 c) { return c.r > 215 && c.g > 215 && c.b > 215; }
bool yellow(glm::ivec3 c) { return c.r > 200 && c.g > 160 && c.b < 110; }
bool banner_blue(glm::ivec3 c) { return c.b > c.r + 40 && c.b > 100; }

TEST(AdTestScreenWindow, ShowsItsButtonsAndTheThreeBannersInTheirPlaces) {
  if (!display_available()) GTEST_SKIP() << "no display (scripts/test starts Xvfb)";
  const Image shot = shot_after(
      "click ShowBanner0\nclick ShowBanner1\nclick ShowBanner2\nwait-real 1\n"
      "expect banner 0 shown\nexpect banner 1 shown\nexpect banner 2 shown\n",
      "ad-test-screen");
  ASSERT_EQ(shot.width, 1280);
  // 320 x 50 dp is 560 x 88 pixels at 720 pixels high: top left, top right
  // and bottom centre.
  EXPECT_GT(shot.count(10, 10, 550, 80, banner_blue), 25000) << "banner 1, top left";
  EXPECT_GT(shot.count(730, 10, 1270, 80, banner_blue), 25000) << "banner 2, top right";
  EXPECT_GT(shot.count(370, 642, 910, 712, banner_blue), 25000) << "banner 0, bottom centre";
  // Between them the buttons: the rows of grey pills with white captions,
  // and the orange reward button, on now that a rewarded ad has loaded.
  EXPECT_GT(shot.count(100, 228, 1180, 262, white), 1500) << "the banner buttons' captions";
  EXPECT_GT(shot.count(100, 336, 1180, 430, white), 3000) << "the full-screen buttons' captions";
  EXPECT_GT(shot.count(440, 466, 840, 514, orange), 8000) << "the reward button";
}

TEST(AdTestScreenWindow, ARewardedTestAdCountsDownToItsReward) {
  if (!display_available()) GTEST_SKIP() << "no display (scripts/test starts Xvfb)";
  const Image shot = shot_after(
      "click RewardButton\nwait-real 2.5\nexpect fullscreen shown\nexpect match AdCountdown \"^Reward in 3 s$\"\n",
      "rewarded-countdown");
  ASSERT_EQ(shot.width, 1280);
  EXPECT_EQ(shot.count(440, 466, 840, 514, orange), 0) << "the screen is covered";
  EXPECT_GT(shot.count(20, 20, 150, 66, yellow), 2500) << "labelled as a test ad";
  EXPECT_GT(shot.count(500, 65, 780, 110, white), 1200) << "the count-down, \"Reward in 3 s\"";
  EXPECT_GT(shot.count(1196, 22, 1258, 84, white), 1500) << "the close button, to give the reward up";
}

}  // namespace
