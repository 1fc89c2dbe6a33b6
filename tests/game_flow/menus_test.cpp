// The menus, the mode choice, the level-select screens and the music.
#include "game_fixture.h"
#include "game_flow/level_button_script.h"
#include "platform/ui.h"
#include "ride/motorcycle_controller.h"

#include <gtest/gtest.h>

namespace {

using screens::Screen;
using testing_support::GameFixture;

// Entering a mode schedules its buttons to be rebuilt a little later, so buttons() waits before it
// reads the container. The pointers it returns belong to the scene; fetch a new list after
// entering a mode again.
struct MenuTest : GameFixture {
  // The buttons of a mode's container, after the 0.1 s rebuild.
  std::vector<LevelButtonScript*> buttons(const engine::ObjectRef& container) {
    run(0.2);
    std::vector<LevelButtonScript*> out;
    for (engine::Object* child : container->children()) {
      // Children without the script are passed over, so the sizes checked below count level
      // buttons and nothing else.
      if (auto* s = child->get_component<LevelButtonScript>()) out.push_back(s);
    }
    return out;
  }
  std::string label_of(LevelButtonScript* b) { return b->_Text ? b->_Text->text : ""; }
};

// Modes cover levels 1 to 15, 16 to 30 and 31 to 40, with both ends included. The number on a
// button starts again in each mode: level 16 is button 1 and level 40 is button 10.
TEST(Modes, EachLevelHasOneModeAndItsButtonCountsFromOneWithinIt) {
  using modes::Mode;
  const struct {
    int level;
    Mode mode;
    int button;
  } cases[] = {{1, Mode::one, 1},   {15, Mode::one, 15},  {16, Mode::two, 1},
               {30, Mode::two, 15}, {31, Mode::three, 1}, {40, Mode::three, 10}};
  for (const auto& c : cases) {
    EXPECT_EQ(modes::mode_of_level(c.level), c.mode) << c.level;
    EXPECT_EQ(modes::number_within_mode(c.level), c.button) << c.level;
    EXPECT_GE(c.level, modes::first_level(c.mode));
    EXPECT_LE(c.level, modes::last_level(c.mode));
  }
}

TEST_F(MenuTest, StartUpSeedsTheUnlocksShowsTheMainMenuAndLogsIt) {
  // The unlock values are level numbers over the whole game, not within a mode, so a new player
  // has the first level of each mode open: 1, 16 and 31.
  EXPECT_EQ(store().get_int("levelMax"), 1);
  EXPECT_EQ(store().get_int("levelMax1"), 16);
  EXPECT_EQ(store().get_int("levelMax2"), 31);
  EXPECT_TRUE(mm()._MainMenu->active_self());
  EXPECT_FALSE(mm()._ModeSelect->active_self());
  EXPECT_TRUE(banner_wanted(0));
  EXPECT_TRUE(banner_wanted(1));
  EXPECT_FALSE(banner_wanted(2));
  EXPECT_EQ(mm()._MotorCyclePrefab.name(), "MotoCS");
}

TEST_F(MenuTest, FirstLaunchModeOneHasOneOpenLevelAndFourteenLocks) {
  mm().Mode1();
  const auto list = buttons(mm()._LevelButtonsContainer);
  // An ASSERT, because the lines below index into the list and would run past the end of a shorter
  // one.
  ASSERT_EQ(list.size(), 15u);
  EXPECT_FALSE(list[0]->LevelLocked);
  EXPECT_EQ(label_of(list[0]), "1");
  EXPECT_EQ(list[0]->object().get_component<engine::UiImage>()->texture, list[0]->unlockimg);
  for (std::size_t i = 1; i < 15; ++i) {
    EXPECT_TRUE(list[i]->LevelLocked) << i;
    EXPECT_EQ(list[i]->object().get_component<engine::UiImage>()->texture, list[i]->lockimg);
  }
  // Names count from one and the list from zero, so index 6 is Level7.
  EXPECT_EQ(list[6]->object().name(), "Level7");
  EXPECT_TRUE(mm()._LevelSelect->active_self());
  EXPECT_TRUE(mm()._ModeSelect->active_self()) << "the level select sits on top of the mode select";
}

// An open level shows the stars and the best time stored for it (none
// before its first finish); a locked one shows neither.
TEST_F(MenuTest, OpenLevelsShowTheirStarsAndBestTime) {
  // Opens levels 1 to 3. Level 3 gets no stars and no time, which makes it the case of an open
  // level that has not been finished.
  store().set_int("levelMax", 3);
  store().set_int("stars1", 2);
  store().set_float("best1", 83.456f);
  store().set_int("stars2", 3);
  store().set_float("best2", 31.0f);
  store().set_float("best5", 20.0f);  // an earlier finish of a level locked again
  mm().Mode1();
  const auto list = buttons(mm()._LevelButtonsContainer);
  ASSERT_EQ(list.size(), 15u);
  const struct {
    int index;
    int stars;
    const char* best;
  } open[] = {{0, 2, "01:23:45"}, {1, 3, "00:31:00"}, {2, 0, ""}};
  for (const auto& c : open) {
    SCOPED_TRACE(c.index);
    const LevelButtonScript& b = *list[static_cast<std::size_t>(c.index)];
    ASSERT_TRUE(b._Medals && b._Medals->active_in_hierarchy());
    ASSERT_EQ(b.stars.size(), 3u);
    int lit = 0;
    // Counts the active stars without asking which ones they are.
    for (const engine::ObjectRef& star : b.stars) lit += star->active_self() ? 1 : 0;
    EXPECT_EQ(lit, c.stars);
    EXPECT_EQ(b._BestLabel->text, c.best);
    EXPECT_EQ(label_of(list[static_cast<std::size_t>(c.index)]), std::to_string(c.index + 1)) << "the number stays";
  }
  // Index 4 is level 5, beyond the unlocked 3: its stored time must stay hidden together with the
  // stars.
  EXPECT_FALSE(list[4]->_Medals->active_self());
}

TEST_F(MenuTest, ModeTwoAndThreeLabelTheirLevelsWithinTheMode) {
  // 18 opens levels 16, 17 and 18, which are the indices 0 to 2 in this mode.
  store().set_int("levelMax1", 18);
  mm().Mode2();
  auto list = buttons(mm()._LevelButtonsContainer1);
  ASSERT_EQ(list.size(), 15u);
  for (std::size_t i = 0; i < 15; ++i) EXPECT_EQ(list[i]->LevelLocked, i >= 3) << i;
  EXPECT_EQ(label_of(list[0]), "1");
  EXPECT_EQ(label_of(list[2]), "3");
  // Entering a mode must set its own flag and clear the other two; the scenery below changes along
  // with it.
  EXPECT_TRUE(MenuManager::m2 && !MenuManager::m1 && !MenuManager::m3);
  EXPECT_TRUE(mm().Env->active_self());
  EXPECT_FALSE(mm().Envwater->active_self());

  // 45 lies past the last level, 40. The mode must still have exactly ten buttons, all of them
  // open.
  store().set_int("levelMax2", 45);
  mm().Mode3();
  list = buttons(mm()._LevelButtonsContainer2);
  ASSERT_EQ(list.size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_FALSE(list[i]->LevelLocked);
    EXPECT_EQ(label_of(list[i]), std::to_string(i + 1));
  }
  EXPECT_FALSE(mm().Env->active_self());
  EXPECT_TRUE(mm().Envwater->active_self());
}

TEST_F(MenuTest, EnteringAModeTwiceRebuildsItsButtons) {
  mm().Mode1();
  buttons(mm()._LevelButtonsContainer);
  mm().ButtonFunction("LevelBack1");
  mm().Mode1();
  // If the old buttons stayed when the new ones are made, the container would hold 30.
  EXPECT_EQ(buttons(mm()._LevelButtonsContainer).size(), 15u);
}

TEST_F(MenuTest, ALockedButtonOnlyClicksAndHidesTheBanners) {
  mm().Mode1();
  const auto list = buttons(mm()._LevelButtonsContainer);
  // Turned on so that there is something to hide; otherwise the later check on banner 2 would pass
  // without proving anything.
  ads().ShowBannerAd_Admob(2);  // as an earlier screen would have left it
  ASSERT_TRUE(banner_wanted(1) && banner_wanted(2));
  // Entering the mode may have clicked already, so the sound is counted from here.
  const int clicks = world().audio().times_played("button_click");
  list[4]->LoadLevel();
  EXPECT_EQ(world().audio().times_played("button_click"), clicks + 1);
  EXPECT_FALSE(banner_wanted(1));
  EXPECT_FALSE(banner_wanted(2));
  EXPECT_EQ(mm().running_sequences("LoadLevelCoroutine"), 0u);
  // The same call on an open button does start a load, which shows that the zero above comes from
  // the lock.
  list[0]->LoadLevel();
  EXPECT_EQ(mm().running_sequences("LoadLevelCoroutine"), 1u);
}

TEST_F(MenuTest, ExitThenNoAndSettingThenBack) {
  mm().ButtonFunction("exit");
  EXPECT_TRUE(panel(Screen::exit_confirmation)->active_self());
  EXPECT_FALSE(panel(Screen::main_menu)->active_self());
  // The banner and the ad request come after a delay, so the wait must outlast it. The settings
  // further down show the same banner at once.
  run(1.6);  // the exit ad break shows banner 2
  EXPECT_TRUE(banner_wanted(2));
  EXPECT_EQ(interstitial_requests(), 1u);
  mm().ButtonFunction("no");
  EXPECT_TRUE(panel(Screen::main_menu)->active_self());
  EXPECT_FALSE(panel(Screen::exit_confirmation)->active_self());
  EXPECT_FALSE(banner_wanted(2));

  mm().ButtonFunction("setting");
  EXPECT_TRUE(panel(Screen::settings)->active_self());
  EXPECT_TRUE(banner_wanted(2));
  mm().ButtonFunction("settingBack");
  EXPECT_FALSE(panel(Screen::settings)->active_self());
  EXPECT_TRUE(panel(Screen::main_menu)->active_self());
  EXPECT_FALSE(banner_wanted(2));
}

// An unknown name still makes the click sound but leaves the screens as they are, so a misspelt
// button looks alive and does nothing.
TEST_F(MenuTest, ButtonNamesAreCaseSensitive) {
  const int clicks = world().audio().times_played("button_click");
  mm().ButtonFunction("play");
  EXPECT_EQ(world().audio().times_played("button_click"), clicks + 1);
  EXPECT_TRUE(panel(Screen::main_menu)->active_self());
  EXPECT_FALSE(panel(Screen::mode_select)->active_self());
  mm().ButtonFunction("Play");
  EXPECT_TRUE(panel(Screen::mode_select)->active_self());
}

TEST_F(MenuTest, YesQuitsAndTheWebButtonsOpenOnlyTheirAddresses) {
  // /bin/true accepts whatever arguments it is given and succeeds, so the addresses go through the
  // real opening path without starting a browser.
  world().device().set_url_opener("/bin/true");
  mm().ButtonFunction("rate");
  mm().ButtonFunction("privacypolicy");
  EXPECT_FALSE(world().log().contains("refusing"));
  mm().ButtonFunction("yes");
  EXPECT_TRUE(world().quit_requested());
}

TEST_F(MenuTest, SoundOffSurvivesHomeAndTheModeIsKept) {
  mm().Mode2();
  // A static value that must still be there after the scene is reloaded, as must the mode flag and
  // the muted volume.
  MenuManager::failcount = 1;
  // The settings show which side of the switch is on.
  mm().ButtonFunction("setting");
  // The side in use is drawn at full alpha and the other one weaker, so the alpha tells which
  // state the switch shows.
  auto strength = [&](const char* button) {
    engine::Object* o = world().scene().find(button);
    return o ? o->get_component<engine::UiCanvasGroup>()->alpha : -1.0f;
  };
  // The faces follow the sound state when a frame runs, not at the moment of the call; the same
  // holds after each change below.
  hw.frames(1);
  EXPECT_EQ(strength("SoundButtonOn"), 1.0f);
  EXPECT_LT(strength("SoundButtonOff"), 1.0f);
  mm().SoundButtonOff();
  EXPECT_EQ(world().audio().listener_volume(), 0.0f);
  hw.frames(1);
  EXPECT_LT(strength("SoundButtonOn"), 1.0f);
  EXPECT_EQ(strength("SoundButtonOff"), 1.0f);
  mm().ButtonFunction("Home");
  // The waits add up to 2.0 s, and 0.1 s more reaches past the reload. From there on, mm() has to
  // be the manager of the new scene, so its settings panel must take the muted state from what
  // survived.
  run(2.1);  // 1.5 s, the interstitial, 0.5 s, then the reload
  hw.frames(2);
  EXPECT_EQ(world().scene().active_scene_name(), "Game");
  EXPECT_TRUE(MenuManager::Instance);
  EXPECT_TRUE(mm()._MainMenu->active_self());
  EXPECT_EQ(world().audio().listener_volume(), 0.0f);
  mm().ButtonFunction("setting");
  hw.frames(1);
  EXPECT_LT(strength("SoundButtonOn"), 1.0f);
  EXPECT_EQ(strength("SoundButtonOff"), 1.0f);
  EXPECT_TRUE(MenuManager::m2);
  EXPECT_EQ(MenuManager::failcount, 1);
}

TEST_F(MenuTest, MusicFadesInToAboutATenthInATenthOfASecond) {
  mm()._MusicAudioSource->set_volume(0.0f);
  // A fade that is already running would change the same volume, so it is stopped first.
  mm().stop_sequence("FadeMusic");
  mm().start_named("FadeMusic", mm().FadeMusic(true));
  run(0.1);
  // The volume rises by about 1 per second, so 0.1 s brings it to 0.1. The step is taken once a
  // frame, which allows an error of one 60 Hz frame, about 0.017.
  EXPECT_NEAR(mm()._MusicAudioSource->volume(), 0.1f, 1.0f / 60.0f + 1e-3f);
  run(0.5);
  // The fade ends on the first frame that reaches 0.1, so it may go over by one step but no more.
  EXPECT_LT(mm()._MusicAudioSource->volume(), 0.1f + 1.0f / 60.0f + 1e-3f) << "it stops near 0.1";
  // Already above the target, so a fade in must neither raise it nor pull it down to 0.1.
  mm()._MusicAudioSource->set_volume(0.5f);
  mm().start_named("FadeMusic", mm().FadeMusic(true));
  run(0.2);
  EXPECT_FLOAT_EQ(mm()._MusicAudioSource->volume(), 0.5f) << "a loud enough music is left alone";
}

TEST_F(MenuTest, ARideFadesTheMusicOutAndTheLevelSelectBringsItBack) {
  ride_level(1);
  EXPECT_EQ(mm()._MusicAudioSource->volume(), 0.0f);
  mm().LoadLevelSelect();
  run(0.5);
  // The fade in may stop slightly above 0.1, hence a lower bound and not an exact value.
  EXPECT_GE(mm()._MusicAudioSource->volume(), 0.1f);
  // Going back to the level select also removes the bike, so its instance must be empty again.
  EXPECT_FALSE(Motorcycle_Controller::Instance);
  EXPECT_TRUE(mm()._ModeSelect->active_self());
}

}  // namespace
