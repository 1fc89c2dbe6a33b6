/*
 * Drives the script runner against a whole game world: a script's text is loaded, the runner is
 * attached, and the world's frames carry it to its end, where the exit code tells pass from
 * failure. The fixture owns both the world and the current runner, so a test can look at the
 * clock, the log and the scene after the run. Malformed text is refused at loading, so those cases
 * need no frames.
 */
#include "platform/script.h"

#include "platform/log.h"
#include "platform/world.h"

#include <gtest/gtest.h>

using engine::ScriptRunner;
using engine::World;

namespace {

// Counts the frames in which a key is held, the way a ride control reads it.
class KeyWatcher : public engine::Component {
 public:
  int held_frames = 0;
  int downs = 0;
  void update() override {
    if (input().held(engine::Key::up)) ++held_frames;
    if (input().went_down(engine::Key::up)) ++downs;
  }
};

struct ScriptTest : testing::Test {
  ScriptTest() {
    world.log().set_echo(false);
    world.set_store(std::make_unique<engine::Store>(std::make_unique<engine::MemoryStoreFile>(), world.log()));
  }
  // Runs a script to its end (or 10,000 frames); returns the runner's exit code.
  int run(std::string_view text) {
    runner = std::make_unique<ScriptRunner>(world);
    EXPECT_TRUE(runner->load_text(text, "t.script")) << runner->error();
    runner->attach();
    world.run(10000);
    EXPECT_TRUE(runner->finished());
    return runner->exit_code();
  }
  // Declared before the runner, so it is destroyed after the runner that was built on it.
  World world;
  std::unique_ptr<ScriptRunner> runner;
};

TEST_F(ScriptTest, PassingScriptExitsZero) {
  auto& watcher = world.scene().create("Watcher").add_component<KeyWatcher>();
  const int code =
      run("# a comment\n"
          "store levelMax 2\n"
          "store best1 41.5\n"
          "store CheckPoint1 \"Checkpoint A\"  # a trailing comment\n"
          "expect store levelMax 2\n"
          "expect store best1 41.5\n"
          "expect store CheckPoint1 \"Checkpoint A\"\n"
          "expect no-store CheckPoint2\n"
          "hold Up 0.5\n"
          "wait 1\n"
          "expect shown Watcher\n"
          "expect hidden Nothing\n");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(watcher.downs, 1);
  // At 60 frames a second, holding for 0.5 s is 30 frames, give or take one at the edges.
  EXPECT_NEAR(watcher.held_frames, 30, 1);
  // 0.5 s of hold plus 1 s of wait: the hold finishes before the next command starts.
  EXPECT_NEAR(world.time().time(), 1.5, 0.05);
}

TEST_F(ScriptTest, FailedExpectationNamesItsLine) {
  const int code =
      run("store levelMax 1\n"
          "\n"
          "expect store levelMax 2\n"
          "expect store never-reached 1\n");
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(world.log().contains("t.script:3: expect store levelMax 2: found 1"));
  // The first failure ends the script; the last line would have failed too and left its name in
  // the log.
  EXPECT_FALSE(world.log().contains("never-reached"));
}

TEST_F(ScriptTest, WaitsStandStillAtTimeScaleZeroButRealWaitsGoOn) {
  world.time().set_scale(0.0f);
  EXPECT_EQ(run("wait-real 0.5\n"), 0);
  EXPECT_NEAR(world.time().real_time(), 0.5, 0.05);
  EXPECT_EQ(world.time().time(), 0.0);
}

TEST(ScriptParse, MalformedLinesAreRefusedWithTheirLine) {
  World world;
  struct Case {
    std::string text;
    std::string error;
  };
  // The byte-order mark below is a literal of its own because a hex escape swallows every hex
  // digit after it, and the f of "fly" is one.
  const Case cases[] = {
      {"wait\n", "t:1: expected: wait SECONDS"},
      {"wait soon\n", "t:1: the wait must be a number of 0 or more"},
      {"frames 3\nfly away\n", "t:2: unknown command \"fly away\""},
      {"key press Up\n", "t:1: expected: key down|up NAME"},
      {"key down Banana\n", "t:1: unknown key \"Banana\""},
      {"expect log \"open\n", "t:1: unterminated quote"},
      {"store x 1.2.3\n", "t:1: the value must be an integer, a number with a dot, or quoted text"},
      // What the message quotes of a line is short and printable, whatever
      // the file holds.
      {"\x01zap\xff\x1b[2J\n", "t:1: unknown command \"\\x01zap\\xFF\\x1B[2J\""},
      {std::string(100000, 'x') + "\n", "t:1: unknown command \"" + std::string(48, 'x') + "\"..."},
      {"\xEF\xBB\xBF"
       "fly\n",
       "t:1: unknown command \"fly\""},  // an editor's byte-order mark is skipped
      {"key down \"Up\x07\"\n", "t:1: unknown key \"Up\\x07\""},
  };
  for (const Case& c : cases) {
    ScriptRunner runner(world);
    EXPECT_FALSE(runner.load_text(c.text, "t")) << c.text;
    EXPECT_EQ(runner.error(), c.error);
  }
}

}  // namespace
