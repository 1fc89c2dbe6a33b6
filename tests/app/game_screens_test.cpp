// The game's screens in a real window, as a player first sees them: the
// main menu, mode 1's level select on a first launch, the ride's HUD, the
// win screen and the exit question. Each run starts from the first scene
// with a fresh data folder, is driven by a script (which also checks the
// texts), and is checked on its screenshot. Needs a display (scripts/test
// starts Xvfb); skips without.
#include "support/png_image.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using testing_support::Image;

bool display_available() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

// Runs `script` from the first scene in a window on a fixed clock of 20
// frames a second (the game's physics steps stay 0.02 s; fewer frames are
// drawn, which keeps these runs cheap) and returns the last frame.
// The game stands still behind a full-screen ad, so the scripts wait in
// real time where an ad comes up.
Image shot_after(const std::string& script) {
  testing_support::TempDir dir;
  {
    std::ofstream out(dir / "screen.script");
    out << "frames 2\nwait-real 4.2\nframes 3\n" << script;
  }
  const auto r = testing_support::run_game(
      MR_GAME_BINARY, "--frame-time 0.05 --no-vsync --consent accept --data-dir " + dir.path().string() + " --script " +
                          (dir / "screen.script").string() + " --screenshot " + (dir / "shot.png").string());
  EXPECT_EQ(r.code, 0) << r.output;
  return testing_support::read_png(dir / "shot.png");
}

bool orange(glm::ivec3 c) { return c.r > 200 && c.g > 90 && c.g < 190 && c.b < 90; }
bool dark(glm::ivec3 c) { return c.r < 90 && c.g < 90 && c.b < 110; }
bool white(glm::ivec3 c) { return c.r > 215 && c.g > 215 && c.b > 215; }

TEST(GameScreens, TheMainMenuShowsItsTitleAndButtons) {
  if (!display_available()) GTEST_SKIP() << "no display (scripts/test starts Xvfb)";
  const Image shot = shot_after("expect shown MainMenu\nexpect text Play \"PLAY\"\n");
  ASSERT_EQ(shot.width, 1280);
  EXPECT_GT(shot.count(270, 90, 1010, 180, orange), 8000) << "the orange title";
  EXPECT_TRUE(orange(shot.at(470, 300))) << "the PLAY button";
  EXPECT_GT(shot.count(560, 290, 720, 330, white), 300) << "its label";
  for (int y : {403, 483, 560}) { EXPECT_TRUE(dark(shot.at(470, y))) << "a dark button at y " << y; }
}

TEST(GameScreens, ModeOneOnAFirstLaunchHasOneOpenLevelAndFourteenLocks) {
  if (!display_available()) GTEST_SKIP() << "no display (scripts/test starts Xvfb)";
  const Image shot =
      shot_after("click Play\nclick Mode1\nwait 0.5\nexpect shown LevelSelect\nexpect text Level1 \"1\"\n");
  ASSERT_EQ(shot.width, 1280);
  // The 5 x 3 grid: 120-unit tiles, 24 apart, centred at (640, 380).
  int open = 0;
  int locked = 0;
  for (int i = 0; i < 15; ++i) {
    const int x = 292 + (i % 5) * 144;
    const int y = 176 + (i / 5) * 144;
    const glm::ivec3 corner = shot.at(x + 14, y + 30);
    const int lock_pixels = shot.count(x + 40, y + 40, x + 80, y + 80, [](glm::ivec3 c) {
      return c.r > 140 && c.g > 140 && c.b > 150 && std::abs(c.r - c.b) < 60;
    });
    if (orange(corner)) ++open;
    if (dark(corner) && lock_pixels > 200) ++locked;
    if (i == 0) { EXPECT_TRUE(orange(corner)) << "level 1 is open"; }
  }
  EXPECT_EQ(open, 1);
  EXPECT_EQ(locked, 14);
}

TEST(GameScreens, TheRideShowsItsTimeAndDistance) {
  if (!display_available()) GTEST_SKIP() << "no display (scripts/test starts Xvfb)";
  const Image shot = shot_after(
      "click Play\nclick Mode1\nwait 0.5\nclick Level1\n"
      "wait-real 1.6\nexpect fullscreen shown\nwait-real 2.1\nclick AdClose\nwait 8.1\nkey down Up\nwait 3\n"
      "expect shown GameScreen2\nexpect match TimeLabel \"^00:0[34]:[0-9][0-9]$\"\n"
      "expect match DistanceLabel \"^Distance To Finish: [0-9]+m$\"\n");
  ASSERT_EQ(shot.width, 1280);
  EXPECT_GT(shot.count(520, 20, 760, 70, white), 600) << "the time";
  EXPECT_GT(shot.count(500, 72, 780, 98, [](glm::ivec3 c) { return c.r > 150 && c.g > 150 && c.b > 160; }), 150)
      << "the distance";
  EXPECT_GT(shot.count(28, 30, 200, 70, white), 200) << "the level label";
  EXPECT_TRUE(orange(shot.at(1168, 640)) || shot.at(1168, 640).r > shot.at(1168, 640).b + 60) << "the throttle button";
}

TEST(GameScreens, TheWinScreenShowsTheTime) {
  if (!display_available()) GTEST_SKIP() << "no display (scripts/test starts Xvfb)";
  const Image shot = shot_after(
      "click Play\nclick Mode1\nwait 0.5\nclick Level1\n"
      "wait-real 1.6\nexpect fullscreen shown\nwait-real 2.1\nclick AdClose\nwait 8.1\nkey down Up\nwait-real 32\n"
      "expect shown WinScreen\nexpect match WinLabel \"^YOUR TIME: [0-9][0-9]:[0-9][0-9]:[0-9][0-9]$\"\n"
      "expect fullscreen shown\nwait-real 2.1\nclick AdClose\nwait-real 0.6\n");
  ASSERT_EQ(shot.width, 1280);
  // The box stands 150 px right of the middle, clear of the bike.
  EXPECT_GT(shot.count(570, 340, 1010, 390, white), 1500) << "YOUR TIME: ...";
  EXPECT_GT(shot.count(520, 160, 1060, 220, white), 2500) << "LEVEL COMPLETE!";
  EXPECT_TRUE(orange(shot.at(630, 443))) << "the next-level button";
  EXPECT_GT(shot.count(650, 250, 930, 320, [](glm::ivec3 c) { return c.r > 220 && c.g > 170 && c.b < 90; }), 1000)
      << "the stars";
}

TEST(GameScreens, YesOnTheExitQuestionQuitsAndTheLastFrameIsKept) {
  if (!display_available()) GTEST_SKIP() << "no display (scripts/test starts Xvfb)";
  // The game quits from inside the frame of the click; the screenshot is of that frame.
  const Image shot = shot_after(
      "click exit\nwait-real 1.6\nexpect fullscreen shown\nwait-real 2.1\nclick AdClose\nwait-real 0.6\nexpect shown "
      "ExitConfirmation\nclick yes\n");
  ASSERT_EQ(shot.width, 1280);
  EXPECT_GT(shot.count(440, 260, 840, 310, white), 2500) << "QUIT THE GAME?";
  EXPECT_TRUE(orange(shot.at(700, 438))) << "the NO button";
  EXPECT_TRUE(dark(shot.at(450, 438))) << "the YES button";
}

}  // namespace
