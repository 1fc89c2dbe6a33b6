// The game binary as a player or CI starts it.
#include "replay/replay.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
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
  EXPECT_NE(out.find("\"ads_shown\":{\"banner\":0,\"interstitial\":0,\"rewarded\":0,\"rewarded_interstitial\":0,"
                     "\"app_open\":0}"),
            std::string::npos)
      << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  const std::size_t x = out.find("\"bike_x\":");
  ASSERT_NE(x, std::string::npos);
  EXPECT_GT(std::stof(out.substr(x + 9)), 60.0f) << out;
}

// Command lines a hostile environment tried: each is refused with exit 2
// and one clear line, or ends within its limits with its exit code.
TEST(CommandLineFaults, EveryCommandLineIsRefusedOrEndsWithinItsLimits) {
  testing_support::TempDir dir;
  const std::string data = " --headless --data-dir " + (dir / "data").string();
  // A level file that the reader refuses.
  std::filesystem::create_directories(dir / "resources" / "levels");
  std::ofstream(dir / "resources" / "levels" / "Level1.json") << R"({"format": 1, "bogus": 3})";
  std::filesystem::create_directories(dir / "folder.script");
  {
    std::ofstream binary(dir / "binary.script", std::ios::binary);
    for (int i = 0; i < 4000; ++i) binary << static_cast<char>((i * 7919 + 13) % 256);
  }
  std::ofstream(dir / "bom.script", std::ios::binary) << "\xEF\xBB\xBFstore levelMax 3\nexpect store levelMax 3\n";
  const std::string bad_levels = "MR_RESOURCES=" + (dir / "resources").string();
  struct Case {
    std::string environment;  // variables set for the run
    std::string args;
    int code;
    std::string says;
  } cases[] = {
      {"", "--alert-demo --level 3 --seconds 5" + data, 2,
       "moto-ridge: --alert-demo cannot be used with --level: the alert demo has no ride\n"},
      {"", "--level test --hold accelerate --seconds 5 --frame-time 1e-9" + data, 2,
       "moto-ridge: --frame-time needs seconds from 0.001 to 1\n"},
      {"", "--screenshot shot.png" + data, 2,
       "moto-ridge: --screenshot needs a window: it cannot be used with --headless\n"},
      {"", "--script " + (dir / "folder.script").string() + data, 2,
       "moto-ridge: " + (dir / "folder.script").string() + ": a folder, not a script file\n"},
      {"", "--script /dev/zero" + data, 2, "moto-ridge: /dev/zero: not a regular file, which a script must be\n"},
      {"", "--script " + (dir / "binary.script").string() + data, 2, ": unknown command \"\\x0D"},
      {"", "--script " + (dir / "bom.script").string() + data, 0, "/bom.script passed"},
      // A data folder that cannot be made: the run goes on and says so.
      {"", "--headless --frames 30 --data-dir " + (dir / "bom.script" / "data").string(), 0,
       "cannot be made (Not a directory); the log goes to the terminal only\n"},
      // The level cannot be loaded, so the ride never starts: the run ends
      // at 5 + 20 + 1 seconds all the same, and says why.
      {bad_levels, "--level 1 --seconds 5 --report" + data, 1,
       "error: the ride did not start within 26 seconds; the run ends\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // A run that never ends is stopped, and fails here, after a minute.
    const testing_support::GameRun r =
        testing_support::run_game("env " + c.environment + " timeout -s KILL 60 " + MR_GAME_BINARY, c.args);
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    if (c.code == 2) {
      EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
      EXPECT_LT(r.output.size(), 300u) << "a short message, whatever the file holds";
      EXPECT_TRUE(std::all_of(r.output.begin(), r.output.end(),
                              [](char ch) { return ch == '\n' || (ch >= 0x20 && ch < 0x7f); }))
          << "printable: " << r.output;
    }
    // 26 s of the virtual clock, 60 frames a second (its game seconds are
    // fewer: the game stood still behind the level load's interstitial).
    if (!c.environment.empty()) { EXPECT_NE(r.output.find("\"frames\":1560,"), std::string::npos) << r.output; }
  }
}

// A headless run has no desktop: a button that asks for a web page logs the
// address and starts no opener.
TEST(CommandLineFaults, AHeadlessRunOpensNoWebPage) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir / "bin");
  const std::filesystem::path opener = dir / "bin" / "xdg-open";
  std::ofstream(opener) << "#!/bin/sh\necho \"$@\" >> " << (dir / "opened").string() << "\n";
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  std::ofstream(dir / "open.script") << "frames 2\nwait-real 4.2\nframes 2\nexpect shown MainMenu\n"
                                        "click rate\nclick privacypolicy\nexpect log \"would open https://\"\n";
  const testing_support::GameRun r = testing_support::run_game(
      "env PATH=" + (dir / "bin").string() + ":\"$PATH\" " + MR_GAME_BINARY,
      "--headless --data-dir " + (dir / "data").string() + " --script " + (dir / "open.script").string());
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("would open https://"), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(dir / "opened")) << "the opener ran";
}

// A best ride kept by the game verifies from the command line, and again
// from another run of the same build; the same file edited by one byte is
// refused in one line, and one re-signed with another claim is ridden and
// fails. --replay plays it headless and says how it went.
TEST(GameBinary, AFreshBestReplayVerifiesAndAnEditedOneDoesNot) {
  testing_support::TempDir dir;
  // The demo rider wins level 1; the run goes on past the win screen.
  const testing_support::GameRun ride =
      run_game("--headless --level 1 --autopilot --frames 2700 --data-dir " + dir.path().string());
  ASSERT_EQ(ride.code, 0) << ride.output;
  const std::filesystem::path best = dir / "replays/Level1.replay";
  ASSERT_TRUE(std::filesystem::exists(best)) << ride.output;

  for (int run = 0; run < 2; ++run) {
    const testing_support::GameRun verified = run_game("--verify-replay " + best.string());
    EXPECT_EQ(verified.code, 0) << verified.output;
    EXPECT_NE(verified.output.find("Level 1 ridden again reaches the finish in "), std::string::npos)
        << verified.output;
    EXPECT_NE(verified.output.find(": verified\n"), std::string::npos) << verified.output;
  }

  std::string bytes;
  {
    std::ifstream in(best, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::filesystem::path edited = dir / "edited.replay";
  std::string one_byte = bytes;
  one_byte[bytes.size() / 2] = static_cast<char>(one_byte[bytes.size() / 2] ^ 0x10);
  std::ofstream(edited, std::ios::binary) << one_byte;
  const testing_support::GameRun refused = run_game("--verify-replay " + edited.string());
  EXPECT_EQ(refused.code, 1);
  EXPECT_EQ(refused.output,
            edited.string() + ": refused: its checksum does not match: the file is damaged or was edited\n");

  const std::filesystem::path level_file = dir / "a-level.replay";
  std::ofstream(level_file) << "{\"format\": 1}";
  const testing_support::GameRun foreign = run_game("--verify-replay " + level_file.string());
  EXPECT_EQ(foreign.code, 1);
  EXPECT_EQ(foreign.output, level_file.string() + ": refused: not a replay file\n");

  const std::filesystem::path faster = dir / "faster.replay";
  replay::Replay claim = *replay::decode(bytes).replay;
  claim.time -= 0.5f;
  std::ofstream(faster, std::ios::binary) << replay::encode(claim);
  const testing_support::GameRun failed = run_game("--verify-replay " + faster.string());
  EXPECT_EQ(failed.code, 1);
  EXPECT_NE(failed.output.find("Level 1 ridden again reaches the finish in "), std::string::npos) << failed.output;
  EXPECT_NE(failed.output.find(": not verified\n"), std::string::npos) << failed.output;

  // Watched with the player's data folder: the consent answered in the ride
  // above holds, so no question stands in front of the replay.
  const testing_support::GameRun watched = run_game("--headless --consent ask --data-dir " + dir.path().string() +
                                                    " --replay " + best.string() + " --report --frames 3000");
  EXPECT_EQ(watched.code, 0) << watched.output;
  EXPECT_NE(watched.output.find("\"outcome\":\"finished\""), std::string::npos) << watched.output;
  EXPECT_NE(watched.output.find("\"verified\":true"), std::string::npos) << watched.output;
}

}  // namespace

// A best ride kept by an earlier build of this bike still verifies: whoever
// changes how the bike rides (its template, the physics, a level's ground)
// breaks the players' kept replays, and must raise kBikePhysicsVersion
// (content/bike.h) so that old files are refused as another bike's, then
// record this file again (the demo rider's win of level 1:
// `moto-ridge --headless --level 1 --autopilot --frames 2700 --data-dir D`,
// then D/replays/Level1.replay).
TEST(GameBinary, AReplayKeptByThisBikeStillVerifies) {
  const testing_support::GameRun verified = run_game(std::string("--verify-replay ") + MR_KEPT_REPLAY);
  EXPECT_EQ(verified.code, 0) << verified.output
                              << "the bike rides differently from when tests/replay/data/Level1.replay was kept: "
                                 "raise kBikePhysicsVersion and record the file again";
  EXPECT_NE(verified.output.find(": verified\n"), std::string::npos) << verified.output;
}
