// The game binary in a real window: what a player would see, read back from
// its screenshots. Needs a display (scripts/test starts Xvfb); skips without.
#include "support/png_image.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// `env` goes before the binary: an env command that changes its environment.
testing_support::GameRun run_game(const std::string& args, const std::string& env = "") {
  return testing_support::run_game(env + " " + MR_GAME_BINARY, args);
}

bool display_available() {
  const char* display = std::getenv("DISPLAY");
  return display && *display;
}

using testing_support::Image;
using testing_support::read_png;

TEST(WindowedGame, WithoutADisplayItSaysSoInOneLineAndExitsOne) {
  testing_support::TempDir dir;
  const auto r =
      run_game("--frames 5 --data-dir " + dir.path().string(), "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER");
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
  EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Xvfb"), std::string::npos) << r.output;
}

// The test course after three seconds, through both GL APIs.
class TestCourseShot : public ::testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Api, TestCourseShot, ::testing::Values("", "--gles"), [](const auto& info) {
  return std::string(info.param).empty() ? "OpenGl33Core" : "OpenGlEs30";
});

TEST_P(TestCourseShot, ShowsSkyAboveGroundAndTheBikeNearTheMiddle) {
  if (!display_available()) GTEST_SKIP() << "no display (scripts/test starts Xvfb)";
  testing_support::TempDir dir;
  const auto r = run_game(std::string("--level test --frames 180 --no-vsync ") + GetParam() + " --data-dir " +
                          dir.path().string() + " --screenshot " + (dir / "shot.png").string());
  ASSERT_EQ(r.code, 0) << r.output;
  const Image shot = read_png(dir / "shot.png");
  ASSERT_EQ(shot.width, 1280) << r.output;
  ASSERT_EQ(shot.height, 720);

  for (int x = 20; x < 1280; x += 200) {
    const glm::ivec3 sky = shot.at(x, 10);
    EXPECT_GT(sky.b, sky.r + 60) << "sky at x " << x;
    const glm::ivec3 ground = shot.at(x, 700);
    EXPECT_GT(ground.g, ground.b + 20) << "ground at x " << x;
  }
  // The bike's black tyres: nothing else on the course is that dark.
  int tyre = 0, left = 1280, right = 0, top = 720, bottom = 0;
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const glm::ivec3 c = shot.at(x, y);
      if (std::max({c.r, c.g, c.b}) >= 45) continue;
      ++tyre;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  EXPECT_GT(tyre, 300);
  EXPECT_GT(left, 1280 / 5);
  EXPECT_LT(right, 1280 * 4 / 5);
  EXPECT_GT(top, 720 / 4);
  EXPECT_LT(bottom, 720 * 3 / 4);
}

}  // namespace
