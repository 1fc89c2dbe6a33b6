// The game binary as a player or CI starts it.
#include "support/run_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>

namespace {

testing_support::GameRun run_game(const std::string& args) { return testing_support::run_game(MR_GAME_BINARY, args); }

TEST(GameBinary, HeadlessRunOfSixHundredFramesExitsZero) {
  testing_support::TempDir dir;
  const testing_support::GameRun r = run_game("--headless --frames 600 --data-dir " + dir.path().string());
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(dir / "store.db"));
  EXPECT_TRUE(std::filesystem::exists(dir / "moto-ridge.log"));
}

TEST(GameBinary, UnknownOptionExitsTwoWithOneLine) {
  const testing_support::GameRun r = run_game("--bogus");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.output, "moto-ridge: unknown option \"--bogus\" (see --help)\n");
}

TEST(GameBinary, FailingScriptExitsOneAndNamesItsLine) {
  testing_support::TempDir dir;
  {
    std::ofstream script(dir / "fail.script");
    script << "store levelMax 1\nwait 0.5\nexpect store levelMax 2\n";
  }
  const testing_support::GameRun r =
      run_game("--headless --data-dir " + dir.path().string() + " --script " + (dir / "fail.script").string());
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("fail.script:3: expect store levelMax 2: found 1"), std::string::npos) << r.output;
}

TEST(GameBinary, HeadlessRideOfTheTestCourseReportsOneJsonLine) {
  testing_support::TempDir dir;
  const std::string command = std::string(MR_GAME_BINARY) + " --headless --level test --hold accelerate --seconds 5" +
                              " --report --data-dir " + dir.path().string() + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe)) out.append(buf.data(), n);
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  // Five seconds of throttle: over the gap and onto the landing deck, 300 frames at 60 a second.
  EXPECT_NE(out.find("{\"level\":\"test\",\"outcome\":\"running\",\"ride_time\":5.0,"), std::string::npos) << out;
  EXPECT_NE(out.find("\"frames\":300,\"game_seconds\":5.0,"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  const std::size_t x = out.find("\"bike_x\":");
  ASSERT_NE(x, std::string::npos);
  EXPECT_GT(std::stof(out.substr(x + 9)), 60.0f) << out;
}

}  // namespace
