/*
 * Checks coroutine sequences and the frame clock that drives them, by running a world one frame of
 * 1/60 s at a time. A component starts a sequence, which runs at once to its first wait; later
 * frames resume it when game time, real time or the next frame is due. What the sequences write
 * into a shared list shows the order of events. Stopping them, hiding or destroying their object,
 * scaling time and holding it are then tried against that list and the count of fixed steps.
 */
#include "platform/sequence.h"

#include "platform/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::Object;
using engine::Sequence;
using engine::World;
using testing::ElementsAre;

namespace {

// A component whose sequences write what they do into a list.
class Steps : public engine::Component {
 public:
  std::vector<std::string> log;

  // The tag is taken by value so that the coroutine keeps its own copy; a reference to the
  // caller's temporary would dangle after the first wait.
  Sequence game_wait(std::string tag, double seconds) {
    log.push_back(tag + " begins");
    co_await engine::wait_seconds(seconds);
    log.push_back(tag + " ends");
  }
  Sequence real_wait(std::string tag, double seconds) {
    co_await engine::wait_real_seconds(seconds);
    log.push_back(tag + " ends");
  }
  // Has no end of its own, so it runs until it is stopped or its owner goes.
  Sequence ticker(std::string tag) {
    for (int i = 0;; ++i) {
      log.push_back(tag + " " + std::to_string(i));
      co_await engine::next_frame();
    }
  }
  int fixed_steps = 0;
  void fixed_update() override { ++fixed_steps; }
};

struct SequenceTest : testing::Test {
  SequenceTest() {
    world.log().set_echo(false);
    steps = &world.scene().create("owner").add_component<Steps>();
    world.run_frame();  // start() so fixed steps count
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world.run_frame();
  }
  World world;
  Steps* steps = nullptr;
};

TEST_F(SequenceTest, FirstStepRunsInsideTheStartCall) {
  steps->start_sequence("wait", steps->game_wait("a", 0.5));
  EXPECT_THAT(steps->log, ElementsAre("a begins"));
  frames(29);  // 29/60 s
  EXPECT_THAT(steps->log, ElementsAre("a begins"));
  // The 30th frame brings the wait to 30/60 = 0.5 s, and a finished sequence leaves the world's
  // list in that same frame.
  frames(1);
  EXPECT_THAT(steps->log, ElementsAre("a begins", "a ends"));
  EXPECT_EQ(world.sequences().size(), 0u);
}

// Even a wait of zero gives up control, so the end is not reached inside the start call.
TEST_F(SequenceTest, ZeroWaitLastsOneFrame) {
  steps->start_sequence(steps->game_wait("z", 0.0));
  EXPECT_THAT(steps->log, ElementsAre("z begins"));
  frames(1);
  EXPECT_THAT(steps->log, ElementsAre("z begins", "z ends"));
}

TEST_F(SequenceTest, TimeScaleZeroFreezesGameTimeButNotRealTime) {
  steps->start_sequence(steps->game_wait("game", 0.1));
  steps->start_sequence(steps->real_wait("real", 0.1));
  world.time().set_scale(0.0f);
  const int fixed_before = steps->fixed_steps;
  frames(60);
  EXPECT_EQ(steps->fixed_steps, fixed_before) << "no physics step at time scale 0";
  EXPECT_THAT(steps->log, ElementsAre("game begins", "real ends"));
  world.time().set_scale(1.0f);
  // 0.1 s is 6 frames at full speed, and one more leaves room for rounding.
  frames(7);
  EXPECT_THAT(steps->log, ElementsAre("game begins", "real ends", "game ends"));
}

TEST_F(SequenceTest, AHoldFreezesGameTimeUntilEveryHolderLetsGoAndLeavesTheScaleAlone) {
  steps->start_sequence(steps->game_wait("game", 0.1));
  steps->start_sequence(steps->real_wait("real", 0.1));
  world.time().set_scale(0.5f);
  // Holds go by name and are not counted: "ad" is held twice, yet one release below frees it. Game
  // time moves again only when no name is left.
  world.time().hold("ad", true);
  world.time().hold("ad", true);  // still one hold
  world.time().hold("panel", true);
  const int fixed_before = steps->fixed_steps;
  frames(60);
  EXPECT_EQ(steps->fixed_steps, fixed_before) << "no physics step while held";
  EXPECT_THAT(steps->log, ElementsAre("game begins", "real ends"));
  EXPECT_EQ(world.time().scale(), 0.5f);
  world.time().hold("ad", false);
  frames(30);
  EXPECT_TRUE(world.time().held()) << "the panel still holds it";
  EXPECT_THAT(steps->log, ElementsAre("game begins", "real ends"));
  world.time().hold("panel", false);
  world.time().hold("panel", false);  // no longer held: nothing more
  frames(13);                         // 0.1 game seconds at half speed, and a frame
  EXPECT_THAT(steps->log, ElementsAre("game begins", "real ends", "game ends"));
  // 13 frames at half speed are about 0.108 s of game time, enough for some 0.02 s steps.
  EXPECT_GT(steps->fixed_steps, fixed_before);
}

TEST_F(SequenceTest, StopByNameStopsEveryOneOfThatName) {
  steps->start_sequence("tick", steps->ticker("x"));
  steps->start_sequence("tick", steps->ticker("y"));
  const auto other = steps->start_sequence("other", steps->ticker("z"));
  EXPECT_EQ(steps->running_sequences("tick"), 2u);
  steps->stop_sequence("tick");
  EXPECT_EQ(steps->running_sequences("tick"), 0u);
  frames(1);
  // Each zero was written inside its start call. The stop came before the frame, so only z gets to
  // write again.
  EXPECT_THAT(steps->log, ElementsAre("x 0", "y 0", "z 0", "z 1"));
  EXPECT_TRUE(world.sequences().running(other));
  steps->stop_sequence(other);
  EXPECT_FALSE(world.sequences().running(other));
}

TEST_F(SequenceTest, SequencesEndWithTheirComponentOrAHiddenObject) {
  Object& owner = steps->object();
  steps->start_sequence("tick", steps->ticker("t"));
  steps->set_enabled(false);
  frames(1);
  EXPECT_EQ(steps->running_sequences("tick"), 1u) << "switching the component off keeps its sequences";
  // Hiding ends the sequences at once, with no frame in between; destroying, further down, is
  // checked after a frame.
  owner.set_active(false);
  EXPECT_EQ(world.sequences().size(), 0u) << "hiding the object ends them";
  owner.set_active(true);
  steps->set_enabled(true);
  EXPECT_TRUE(world.sequences().running(steps->start_sequence("late", steps->ticker("u"))));
  world.scene().destroy(owner);
  frames(1);
  EXPECT_EQ(world.sequences().size(), 0u);
}

TEST_F(SequenceTest, StartingOnAHiddenObjectStartsNothing) {
  steps->object().set_active(false);
  const auto handle = steps->start_sequence("x", steps->game_wait("x", 1));
  EXPECT_FALSE(world.sequences().running(handle));
  // Calling game_wait only creates the coroutine. Its body would run in start_sequence, which
  // refuses here, so not even "x begins" is written.
  EXPECT_TRUE(steps->log.empty());
  EXPECT_TRUE(world.log().contains("not started"));
}

// Stops itself by name while it is running. A coroutine may be destroyed only while suspended, so
// the stop has to wait for the next co_await.
class SelfStopper : public engine::Component {
 public:
  int after_stop = 0;
  Sequence run() {
    co_await engine::next_frame();
    stop_sequence("self");
    ++after_stop;  // runs on to the next wait, then ends
    co_await engine::next_frame();
    ++after_stop;
  }
};

TEST(SequenceSelfStop, AStopFromInsideEndsAtTheNextWait) {
  World world;
  auto& c = world.scene().create("o").add_component<SelfStopper>();
  c.start_sequence("self", c.run());
  // The first frame makes the stop and the first count; the others would bring the count to 2 if
  // the sequence had lived on.
  for (int i = 0; i < 4; ++i) world.run_frame();
  EXPECT_EQ(c.after_stop, 1);
  EXPECT_EQ(world.sequences().size(), 0u);
}

TEST(FrameClock, FixedStepsFollowTheScaledClock) {
  World world;  // 1/60 s frames
  int steps = 0;
  struct Stepper : engine::Component {
    int* steps;
    explicit Stepper(int* s) : steps(s) {}
    void fixed_update() override {
      ++*steps;
      EXPECT_FLOAT_EQ(time().delta(), 0.02f) << "frame time inside a physics step is the step";
    }
  };
  world.scene().create("s").add_component<Stepper>(&steps);
  world.run_frame();
  // The first frame was there to get the component started, so its steps are not counted.
  steps = 0;
  for (int i = 0; i < 60; ++i) world.run_frame();
  // 60 frames are 1 s, and 1 / 0.02 = 50 steps; at half speed the same frames give 0.5 s and 25
  // steps.
  EXPECT_EQ(steps, 50);
  world.time().set_scale(0.5f);
  steps = 0;
  for (int i = 0; i < 60; ++i) world.run_frame();
  EXPECT_EQ(steps, 25);
  EXPECT_FLOAT_EQ(world.time().delta(), 0.5f / 60.0f);
}

TEST(FrameClock, LongFramesAreCapped) {
  engine::WorldConfig config;
  config.frame_time = 1.0f;
  World world(config);
  world.run_frame();
  EXPECT_FLOAT_EQ(world.time().unscaled_delta(), engine::Time::kMaxFrameTime);
  // Real time moves by the capped 1/3 s too, not by the full second the frame was set to.
  EXPECT_NEAR(world.time().real_time(), 1.0 / 3.0, 1e-6);
}

}  // namespace
