// The ride's display and controls.
#include "game_fixture.h"
#include "game_flow/hud_text.h"
#include "ride/motorcycle_controller.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testing_support::GameFixture;

// Neither cutting off nor rounding at the hundredths gives every row. 0.0096 s must show 01, where
// cutting off gives 00, and 3599.999 s must show 99, where rounding would carry into the next
// hour. Hours are dropped: 3725.5 s is 1 h 2 min 5.5 s and reads 02:05:50.
TEST(TimeLabel, ShowsMinutesSecondsAndHundredths) {
  const struct {
    float seconds;
    const char* text;
  } cases[] = {
      {0.0f, "00:00:00"},      {0.0004f, "00:00:00"}, {0.0096f, "00:00:01"}, {65.5f, "01:05:50"},
      {3599.999f, "59:59:99"}, {3600.0f, "00:00:00"}, {3725.5f, "02:05:50"}, {42.3f, "00:42:30"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_level_time(c.seconds), c.text) << c.seconds;
}

TEST(DistanceLabel, CountsTheGroundDistanceOnlyAndRoundsHalvesToEven) {
  // The 50 units of height must not count; with them the distance would be about 51.5. The
  // remaining 12.5 is a half and goes to the even 12, while 13.5 below goes up to the even 14.
  EXPECT_EQ(format_distance({12.5f, 50, 0}, {0, 0, 0}), "Distance To Finish: 12m");
  EXPECT_EQ(format_distance({13.5f, 0, 0}, {0, 50, 0}), "Distance To Finish: 14m");
  // Both ground axes count: x 3 and z 4 give 5.
  EXPECT_EQ(format_distance({3, 0, 4}, {0, 0, 0}), "Distance To Finish: 5m");
}

// Each test starts with level 1 already loaded by the constructor, so bike() can dereference the
// controller without a check. It looks the instance up on every call; a reference kept from it
// should not be used across a level load.
struct RideTest : GameFixture {
  RideTest() { ride_level(1); }
  Motorcycle_Controller& bike() { return *Motorcycle_Controller::Instance; }
  // A key stays down until the matching event with false arrives, however many frames pass. The
  // event shows in the bike's flags once a frame has run.
  void key(engine::Key k, bool down) { world().input().key_event(k, down); }
};

// W and Up drive the same throttle flag. Letting go of Up clears it for one frame although W is
// still down; on the following frame the held W sets it again. Hence each step runs exactly one
// frame before looking.
TEST_F(RideTest, AReleaseWinsInItsFrameAndTheOtherKeyTakesOverNext) {
  key(engine::Key::w, true);
  key(engine::Key::up, true);
  hw.frames(1);
  EXPECT_TRUE(bike().accelerate);
  key(engine::Key::up, false);  // W is still held
  hw.frames(1);
  EXPECT_FALSE(bike().accelerate) << "the frame of the release";
  hw.frames(1);
  EXPECT_TRUE(bike().accelerate) << "the next frame";
  key(engine::Key::w, false);
  hw.frames(1);
  EXPECT_FALSE(bike().accelerate);
}

TEST_F(RideTest, TheTimerAndLabelsRunOnlyWhileRiding) {
  // The timer need not be at zero when the test begins, so the advance is measured. The tolerance
  // of 0.02 s is a little more than one 60 Hz frame.
  const float before = mm()._LevelTimer;
  run(1.0);
  EXPECT_NEAR(mm()._LevelTimer - before, 1.0f, 0.02f);
  // Compared without tolerance: the label has to be written from the timer's value of the same
  // frame, not the one before.
  EXPECT_EQ(text(mm()._TimeLabel), format_level_time(mm()._LevelTimer));
  EXPECT_TRUE(text(mm()._DistanceLabel).starts_with("Distance To Finish: "));
  mm().PausePressed();
  // Read after the pause and with no frame in between, so the exact comparison below catches even
  // one frame of extra time.
  const float paused_at = mm()._LevelTimer;
  run(1.0);
  EXPECT_EQ(mm()._LevelTimer, paused_at);
}

TEST_F(RideTest, TwoThumbsHoldThrottleAndLeanAtOnce) {
  engine::Ui& ui = world().ui();
  // Boxes are in canvas units while pointer events carry window positions, so the centre has to
  // pass through to_window before it can be pressed.
  auto centre_of = [&](const char* name) {
    engine::Object* button = world().scene().find(std::string("GameScreen2/") + name);
    const engine::UiCanvas& canvas = *mm().canvas->get_component<engine::UiCanvas>();
    return ui.to_window(canvas, button->get_component<engine::UiRect>()->box().centre());
  };
  world().input().pointer_down(1, centre_of("Accelerate"));
  // The second finger has its own pointer id. Its press must not replace the first one, and
  // lifting it further down must clear the lean and leave the throttle on.
  world().input().pointer_down(2, centre_of("Left"));
  hw.frames(2);
  EXPECT_TRUE(bike().accelerate);
  EXPECT_TRUE(bike().left);
  world().input().pointer_up(2, centre_of("Left"));
  hw.frames(1);
  EXPECT_TRUE(bike().accelerate) << "the other thumb still holds the throttle";
  EXPECT_FALSE(bike().left);
  world().input().pointer_up(1, centre_of("Accelerate"));
  hw.frames(1);
  EXPECT_FALSE(bike().accelerate);
}

// What a ride button shows: its face's texture (the look swaps faces).
struct ButtonFaces : RideTest {
  // The raw pointer serves as an identity to compare, not as something to own or read. That is
  // enough because pressing swaps one texture for another instead of repainting it.
  const engine::Texture* face(const char* name) {
    engine::Object* button = world().scene().find(std::string("GameScreen2/") + name);
    return button->get_component<engine::UiImage>()->texture.get();
  }
};

TEST_F(ButtonFaces, EachButtonShowsPressedWhileItsControlIsHeldFromTheKeysOrAPointer) {
  const struct {
    const char* button;
    engine::Key key;
  } controls[] = {{"Accelerate", engine::Key::w},
                  {"Brake", engine::Key::down},
                  {"Left", engine::Key::a},
                  {"Right", engine::Key::right},
                  {"Jump", engine::Key::space}};
  for (const auto& c : controls) {
    SCOPED_TRACE(c.button);
    // Each button is compared with its own resting face, taken before its key goes down, and must
    // return to that same texture after the release.
    const engine::Texture* rest = face(c.button);
    key(c.key, true);
    hw.frames(1);
    EXPECT_NE(face(c.button), rest) << "held from the keyboard";
    key(c.key, false);
    hw.seconds(0.4);  // a jump shows for a moment after its push
    EXPECT_EQ(face(c.button), rest) << "let go";
  }
  // A finger on the button, the same.
  engine::Ui& ui = world().ui();
  const engine::UiCanvas& canvas = *mm().canvas->get_component<engine::UiCanvas>();
  engine::Object* brake = world().scene().find("GameScreen2/Brake");
  const engine::Vec2 at = ui.to_window(canvas, brake->get_component<engine::UiRect>()->box().centre());
  const engine::Texture* rest = face("Brake");
  world().input().pointer_down(1, at);
  hw.frames(2);
  EXPECT_NE(face("Brake"), rest);
  world().input().pointer_up(1, at);
  hw.frames(2);
  EXPECT_EQ(face("Brake"), rest);
}

TEST_F(RideTest, TheButtonsFadeOutOnceTheRideIsOverAndComeBackForTheNextOne) {
  // The same group is looked at again after PlayAgain, so the test also relies on the ride screen
  // outliving a level load.
  auto* group = mm()._GameScreen2->get_component<engine::UiCanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  bike().isControllable = false;  // as the finish line does
  hw.seconds(0.5);
  EXPECT_TRUE(mm()._GameScreen2->active_self()) << "the ride screen itself stays, as the flows have it";
  // Half a second has to be enough for the whole fade, down to an alpha of zero. The group must
  // stop taking input as well, since an invisible button could otherwise still be pressed.
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(group->interactable);
  mm().PlayAgain();
  run_until_loaded();
  hw.frames(1);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_TRUE(group->interactable);
}

// Where the ride's buttons sit: all low, below the ground the bike rides on
// (the camera keeps it above the lowest 260 of 720 units), and none where the
// bottom banner goes (a 320 x 50 dp banner is 44 % of a 16:9 screen's width
// and an eighth of its height, centred at the bottom).
TEST_F(RideTest, TheButtonsStayLowAndLeaveTheBottomBannerClear) {
  // On a canvas of 1280 x 720, 44 % of the width is about 564 and an eighth of the height is 90.
  // Centred on x = 640 that gives 358 to 922, and 630 to 720 at the bottom.
  const engine::UiBox banner{{358.0f, 630.0f}, {922.0f, 720.0f}};
  for (const char* name : {"Left", "Right", "Brake", "Accelerate", "Jump"}) {
    SCOPED_TRACE(name);
    const engine::UiBox b =
        world().scene().find(std::string("GameScreen2/") + name)->get_component<engine::UiRect>()->box();
    // y grows downwards, so min.y is the button's top edge; 450 or more keeps it in the lowest 270
    // units.
    EXPECT_GE(b.min.y, 720.0f - 270.0f);
    // Low buttons share the banner's height, so they must clear it sideways: wholly to its left or
    // wholly to its right. Touching its edge is allowed.
    EXPECT_TRUE(b.max.x <= banner.min.x || b.min.x >= banner.max.x);
  }
}

TEST_F(RideTest, EscapePausesAndResumesButNotBothInOneFrame) {
  key(engine::Key::escape, true);
  hw.frames(1);
  // The release is sent so that the later press counts as a new one and not as the same key still
  // held.
  key(engine::Key::escape, false);
  EXPECT_TRUE(mm()._PausedScreen->active_self());
  EXPECT_FALSE(mm()._GameScreen2->active_self());
  auto* frame = mm().bikebody->get_component<engine::RigidBody>();
  EXPECT_TRUE(frame->is_kinematic()) << "the frame holds its place while paused";
  world().time().set_scale(0.0f);  // as an ad countdown would
  // These frames run with time stopped. Resuming must therefore work without scaled time passing,
  // and must itself put the scale back to 1, as checked at the end.
  hw.frames(2);
  key(engine::Key::escape, true);
  hw.frames(1);
  key(engine::Key::escape, false);
  EXPECT_FALSE(mm()._PausedScreen->active_self()) << "resumed, and not paused again in the same frame";
  EXPECT_TRUE(mm()._GameScreen2->active_self());
  EXPECT_FALSE(frame->is_kinematic());
  EXPECT_EQ(world().time().scale(), 1.0f);
}

// A pause holds the whole bike where it is and gives every body its motion
// back on resume: at speed on the ground, and falling through the air.
TEST_F(RideTest, APauseKeepsTheBikesMotionOnTheGroundAndInTheAir) {
  // A snapshot of one moving body. The pointer does not own the body, so the snapshot is good only
  // while this bike exists.
  struct Motion {
    engine::RigidBody* body;
    engine::Vec3 position, velocity, spin;
  };
  auto motion = [&] {
    std::vector<Motion> out;
    for (engine::RigidBody* b : bike().object().get_components_in_children<engine::RigidBody>()) {
      // Bodies that are kinematic during a normal ride are left out; they would fail the check
      // that every listed body is free again after the resume.
      if (!b->is_kinematic()) out.push_back({b, b->position(), b->velocity(), b->angular_velocity()});
    }
    return out;
  };
  auto pause_and_resume = [&](const char* where) {
    SCOPED_TRACE(where);
    const std::vector<Motion> before = motion();
    // Guards against an empty list, with which the loops below would pass without checking
    // anything. A failed ASSERT leaves this lambda only, not the whole test.
    ASSERT_GE(before.size(), 5u);
    mm().PausePressed();
    run(1.0);
    for (const Motion& m : before) {
      EXPECT_TRUE(m.body->is_kinematic()) << m.body->object().name();
      EXPECT_LT(glm::length(m.body->position() - m.position), 1e-4f) << "held: " << m.body->object().name();
    }
    mm().PausePressed();
    // No frame runs between the resume and these checks, so gravity and the engine have had no
    // chance to change the speeds and the tolerance can be tiny.
    for (const Motion& m : before) {
      EXPECT_FALSE(m.body->is_kinematic()) << m.body->object().name();
      EXPECT_LT(glm::length(m.body->velocity() - m.velocity), 1e-4f) << m.body->object().name();
      EXPECT_LT(glm::length(m.body->angular_velocity() - m.spin), 1e-4f) << m.body->object().name();
    }
  };
  for (int i = 0; i < 90; ++i) {
    // No key is held to keep the throttle on, so the flag is set again before each of the 90
    // frames, which make 1.5 s at 60 Hz.
    bike().accelerate = true;
    hw.frames(1);
  }
  ASSERT_GT(bike().body->velocity().x, 10.0f);
  pause_and_resume("at speed");
  hw.frames(6);
  EXPECT_GT(bike().body->velocity().x, 10.0f) << "and it rides on";

  // Lifts the bike 4 units and lets it fall for 0.3 s. The two ASSERTs then make sure the second
  // pause really happens in the air and on the way down.
  bike().object().set_position(bike().object().position() + engine::Vec3(0, 4, 0));
  run(0.3);
  ASSERT_TRUE(bike().inAir);
  ASSERT_LT(bike().body->velocity().y, -1.0f);
  pause_and_resume("falling");
  EXPECT_FALSE(bike().crashed);
}

TEST_F(RideTest, SpaceRequestsAJumpOnAnyScreen) {
  mm().PausePressed();
  key(engine::Key::space, true);
  hw.frames(1);
  // The flag is set although the game is paused: the request does not depend on which screen is
  // showing.
  EXPECT_TRUE(bike().jump);
}

TEST_F(RideTest, RKeyRestartsTheLevel) {
  key(engine::Key::r, true);
  hw.frames(1);
  key(engine::Key::r, false);
  // Sequences are counted by name, so 1 means that a load has started and that the key did not
  // start a second one.
  EXPECT_EQ(mm().running_sequences("LoadLevelCoroutine"), 1u);
  EXPECT_FALSE(mm().Checkpoint->interactable());
}

TEST_F(RideTest, HoldingRestartRestartsTheCourseDuringTheHold) {
  // Store keys end in the level number, here 1 for the level the fixture rides.
  store().set_string("CheckPoint1", "CheckpointA");
  store().set_float("CheckPointTime1", 12.0f);
  mm().RestartButtonStart();
  // Long enough for the hold to fire by itself, before any release. The timer is then below zero,
  // and the release that follows must not start another load.
  run(1.2);
  EXPECT_FALSE(store().has("CheckPoint1")) << "the course restart deleted the checkpoint";
  EXPECT_EQ(mm().running_sequences("LoadLevelCoroutine"), 1u);
  EXPECT_LT(mm()._RestartTimer, 0.0f);
  mm().RestartButtonEnd();
  EXPECT_EQ(mm().running_sequences("LoadLevelCoroutine"), 1u) << "the release does nothing more";
}

TEST_F(RideTest, AShortPressIsOnePlainRestartThatKeepsTheCheckpoint) {
  store().set_string("CheckPoint1", "CheckpointA");
  store().set_float("CheckPointTime1", 12.0f);
  mm().RestartButtonStart();
  // Half a second is too short to count as a hold, so the restart comes from the release and
  // leaves the stored checkpoint alone.
  run(0.5);
  mm().RestartButtonEnd();
  EXPECT_EQ(mm().running_sequences("LoadLevelCoroutine"), 1u);
  EXPECT_TRUE(store().has("CheckPoint1"));
  run(9.6);  // just past "GO"
  // "GO" comes 9.5 s after the load begins, so the timer has run for about 0.1 s on top of the
  // stored 12.
  EXPECT_NEAR(mm()._LevelTimer, 12.0f, 0.15f) << "resumed from the checkpoint's time";
}

}  // namespace
