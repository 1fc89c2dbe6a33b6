// Level loading: the load screen, the bike at the start or a checkpoint, the
// count-down, the scenery of each mode.
#include "alerts/alert_message.h"
#include "game_fixture.h"
#include "platform/ui.h"
#include "ride/motorcycle_controller.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

namespace {

using testing_support::GameFixture;

struct LoaderTest : GameFixture {
  // The load screen's texts as they change, with the game time of each.
  std::vector<std::pair<std::string, double>> watch_label(double seconds) {
    std::vector<std::pair<std::string, double>> seen;
    const double end = world().time().time() + seconds;
    // Steps frame by frame so that no text is skipped, and records a text only when it differs
    // from the last one. The loop is bounded by game time, so it ends only if that clock moves on.
    while (world().time().time() < end) {
      hw.frames(1);
      const std::string now = text(mm()._LoadingLabel);
      if (seen.empty() || seen.back().first != now) seen.emplace_back(now, world().time().time());
    }
    return seen;
  }
};

TEST_F(LoaderTest, AFreshStartCountsDownAndReleasesTheWheelsAtGo) {
  MenuManager::m1 = true;
  // Taken before the load starts, so that go_at covers the whole wait.
  const double t0 = world().time().time();
  mm().LoadLevel(5);
  // Hold the throttle through the count-down: the front wheel stays still
  // until "GO".
  world().input().key_event(engine::Key::up, true);
  const auto seen = watch_label(10.0);
  std::vector<std::string> texts;
  for (const auto& [t, at] : seen) texts.push_back(t);
  // The match is exact in order and number, so a text that is missing, repeated or out of place
  // fails.
  EXPECT_THAT(texts, testing::ElementsAre("LOADING", "3", "2", "1", "GO"));
  ASSERT_GE(seen.size(), 5u);
  const double go_at = seen.back().second - t0;
  EXPECT_EQ(seen.back().first, "GO");
  EXPECT_NEAR(go_at, 9.5, 0.1) << "1.5 + 4 + 1 + 3 x 1 seconds";
  EXPECT_EQ(world().audio().times_played("countdown_go"), 1);
  EXPECT_GE(world().audio().times_played("button_click"), 3);

  Motorcycle_Controller& bike = *Motorcycle_Controller::Instance;
  engine::Object* start = world().scene().find("Start");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(mm()._LevelNumber, 5);
  EXPECT_EQ(text(mm()._LevelLabel), "Level 5");
  // A start without a stored checkpoint must leave no current one behind, or the ride would look
  // like a resumed one.
  EXPECT_FALSE(store().has("CurrentCheckpoint"));
  EXPECT_TRUE(mm()._GameScreen2->active_self());
  EXPECT_FALSE(mm()._LoadScreen->active_self());
  // The throttle has been held since before the count-down and is not pressed again, so a turning
  // wheel shows that the lock was lifted at "GO".
  EXPECT_GT(glm::length(bike.frontWheel->angular_velocity()), 1.0f) << "the wheels turn after GO";
  EXPECT_EQ(interstitial_requests(), 1u);
}

TEST_F(LoaderTest, TheLoadScreensSpinnerTurnsEvenWhileTimeStandsStill) {
  mm().LoadLevel(5);
  run(2.0);
  ASSERT_TRUE(mm()._LoadingImage->active_self());
  auto* spinner = mm()._LoadingImage->find_child("Spinner")->get_component<engine::UiImage>();
  world().time().set_scale(0.0f);  // an ad's pause
  // A set counts different faces, so a spinner that stands still gives 1 however many frames run.
  std::set<const engine::Texture*> shown;
  for (int i = 0; i < 30; ++i) {
    hw.frames(1);
    shown.insert(spinner->texture.get());
  }
  // 30 frames are half a second at 60 Hz. Six faces or more mean that the spinner goes by a clock
  // that the zero time scale does not stop.
  EXPECT_GE(shown.size(), 6u) << "half a second shows several of its turns";
}

TEST_F(LoaderTest, TheFrontWheelStaysLockedUntilGo) {
  MenuManager::m1 = true;
  mm().LoadLevel(5);
  // 7 s lies between the build at 6.5 s and "GO" at 9.5 s. One more second with the throttle held
  // is still within the count-down, so both the ride timer and the front wheel must be at rest.
  run(7.0);  // built, counting down
  ASSERT_TRUE(Motorcycle_Controller::Instance);
  world().input().key_event(engine::Key::up, true);
  Motorcycle_Controller& bike = *Motorcycle_Controller::Instance;
  run(1.0);
  EXPECT_EQ(text(mm()._TimeLabel), "00:00:00");
  EXPECT_LT(glm::length(bike.frontWheel->angular_velocity()), 1e-3f);
}

TEST_F(LoaderTest, AStoredCheckpointIsResumedTwoUnitsAboveItWithItsTime) {
  MenuManager::m1 = true;
  // Makes the load a restart of the same level instead of a change from another one, which would
  // also clear up the other level's checkpoint.
  mm()._LevelNumber = 5;
  store().set_string("CheckPoint5", "CheckpointB");
  store().set_float("CheckPointTime5", 3725.5f);
  mm().LoadLevel(5);
  run(6.6);  // the level and bike are built at 6.5 s
  engine::Object* checkpoint = world().scene().find("CheckpointB");
  ASSERT_NE(checkpoint, nullptr);
  ASSERT_TRUE(mm().Bike);
  // The bike is placed above the marker, not on it. By now it has been there for about 0.1 s, so
  // half a unit of movement is allowed.
  const engine::Vec3 expected = checkpoint->position() + engine::Vec3(0, 2, 0);
  EXPECT_NEAR(glm::length(mm().Bike->position() - expected), 0.0f, 0.5f);
  EXPECT_FALSE(checkpoint->get_component<engine::Collider>()->enabled()) << "the resumed checkpoint is off";
  // 3725.5 s is 62 min 5.5 s, and the minutes start again from zero after 60.
  EXPECT_EQ(text(mm()._TimeLabel), "02:05:50") << "hours are not shown";
  EXPECT_EQ(store().get_string("CurrentCheckpoint"), "CheckpointB");
  // The current checkpoint has just been written; zero unsaved changes means it was also saved,
  // not merely set in memory.
  EXPECT_EQ(store().unsaved_changes(), 0u);
}

TEST_F(LoaderTest, AnotherLevelDeletesTheCheckpointOfTheOneLeftBehind) {
  MenuManager::m1 = true;
  // Level 5 is the one being left. Both of its keys must go, while those of level 6, the one being
  // loaded, must survive and be used.
  mm()._LevelNumber = 5;
  store().set_string("CheckPoint5", "CheckpointA");
  store().set_float("CheckPointTime5", 10.0f);
  store().set_string("CheckPoint6", "CheckpointA");
  store().set_float("CheckPointTime6", 20.0f);
  mm().LoadLevel(6);
  run(6.6);
  EXPECT_FALSE(store().has("CheckPoint5"));
  EXPECT_FALSE(store().has("CheckPointTime5"));
  // The ride timer does not run before "GO", so at 6.6 s it still holds the stored time almost
  // exactly.
  EXPECT_NEAR(mm()._LevelTimer, 20.0f, 1e-4f) << "the new level's own checkpoint is resumed";
}

TEST_F(LoaderTest, EachModePicksItsLook) {
  MenuManager::m2 = true;
  mm().LoadLevel(16);
  // By 2 s the look has to be in place, long before the level is built at 6.5 s.
  run(2.0);
  const auto k = static_cast<std::size_t>(mm().RandomChangeEnv);
  // Checked before k is used as an index. A negative choice would also be caught, as the cast
  // turns it into a huge number.
  ASSERT_LT(k, 3u);
  // Envtex holds six textures for each look, one after another: look 2 uses entries 12 to 17. The
  // three ramp materials share a single texture per look.
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(mm().EnvMaterial[i]->main_texture(), mm().Envtex[6 * k + i]);
  for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(mm().M2Rampmaterial[j]->main_texture(), mm().M2Ramptex[k]);
  EXPECT_EQ(world().renderer().sky(), mm().sky[k]);
  // Lets this load finish before the next one starts, so that two loads do not change the
  // materials at once.
  run_until_loaded();

  // The modes are separate static flags, so the old one has to be cleared by hand for just one to
  // be set.
  MenuManager::m2 = false;
  MenuManager::m3 = true;
  const auto sky_before = world().renderer().sky();
  const auto textures_before = mm().EnvMaterial[0]->main_texture();
  mm().LoadLevel(31);
  run(2.0);
  EXPECT_EQ(world().renderer().sky(), sky_before) << "mode 3 keeps the look";
  EXPECT_EQ(mm().EnvMaterial[0]->main_texture(), textures_before);
  run_until_loaded();

  MenuManager::m3 = false;
  MenuManager::m1 = true;
  mm().LoadLevel(1);
  run(2.0);
  // Mode 1 takes its sky from RandomChangeSky, not from the index that chose mode 2's look.
  EXPECT_EQ(world().renderer().sky(), mm().sky[static_cast<std::size_t>(mm().RandomChangeSky)]);
}

// Nothing headless draws, so nothing paints the world's painted surfaces:
// neither the scenery of the modes nor a level's own, however long the
// ride. They are painted, at their size, when first drawn.
TEST_F(LoaderTest, AHeadlessRideLeavesEveryDrawnSurfaceUnpainted) {
  MenuManager::m2 = true;
  mm().LoadLevel(16);
  run_until_loaded();
  run(3.0);
  // Does two jobs: a texture shared by several meshes is checked once, and the final size tells
  // how many were really looked at.
  std::set<const engine::Texture*> seen;
  for (const engine::Object* root : world().scene().roots()) {
    for (const auto* mesh : root->get_components_in_children<engine::MeshRenderer>(true)) {
      if (!mesh->material || !mesh->material->main_texture()) continue;
      const engine::Texture& texture = *mesh->material->main_texture();
      // Plain colours (a few texels) are filled as they are made.
      if (texture.width * texture.height <= 64 || !seen.insert(&texture).second) continue;
      EXPECT_TRUE(texture.pixels.empty()) << texture.name;
    }
  }
  for (const auto& texture : mm().Envtex) EXPECT_TRUE(texture->pixels.empty()) << texture->name;
  for (const auto& texture : mm().M2Ramptex) EXPECT_TRUE(texture->pixels.empty()) << texture->name;
  // Without this the loop could pass by finding nothing to check.
  EXPECT_GT(seen.size(), 20u) << "the scenery of mode 2 and the level are drawn with textures";

  const engine::TextureRef& hills = mm().Envtex[0];
  // Asking for the painted pixels is what fills them, so this must come after the checks that they
  // are empty. There are four bytes to a texel.
  EXPECT_EQ(hills->painted().size(), static_cast<std::size_t>(hills->width * hills->height * 4));
  EXPECT_NE(hills->pixel(10, 10), hills->pixel(200, 120)) << "painted with hills, not left blank";
}

// The rows sit on the borders between modes: 15 is the last level of mode 1, 16 the first of mode
// 2 and 31 the first of mode 3. Unlike the loader tests, this one sets no mode flag first;
// StartLevel has to work the mode out from the level number.
TEST(DirectStart, TakesTheLevelsModeAndSceneryAndLoadsIt) {
  const struct {
    int level;
    modes::Mode mode;
    bool park;  // mode 2's scenery
    bool sea;   // mode 3's
  } cases[] = {
      {15, modes::Mode::one, false, false}, {16, modes::Mode::two, true, false}, {31, modes::Mode::three, false, true}};
  for (const auto& c : cases) {
    // A new session for each row, so the scenery seen was switched on by this start and not left
    // over from the row before.
    testing_support::GameSession game;
    MenuManager& mm = game.mm();
    mm.StartLevel(c.level);
    EXPECT_EQ(MenuManager::mode(), c.mode) << c.level;
    EXPECT_FALSE(mm._MainMenu->active_self());
    EXPECT_EQ(mm.Env->active_self(), c.park) << c.level;
    EXPECT_EQ(mm.Envwater->active_self(), c.sea) << c.level;
    game.run_until_loaded();
    EXPECT_EQ(mm._LevelNumber, c.level);
    EXPECT_TRUE(mm._GameScreen2->active_self()) << "riding level " << c.level;
  }
}

TEST_F(LoaderTest, AMissingLevelTakesThePlayerBackToTheLevelSelect) {
  MenuManager::m1 = true;
  mm().LoadLevel(41);  // the game ships levels 1 to 40 and the fixture adds no level 41
  // The failure shows when the level would be built, at 6.5 s, so the wait has to reach past that
  // point.
  run(7.0);
  EXPECT_TRUE(world().log().contains("level 41 cannot be played"));
  EXPECT_FALSE(mm()._LoadScreen->active_self());
  EXPECT_TRUE(mm()._LevelSelect->active_self());
  EXPECT_FALSE(Motorcycle_Controller::Instance);
}

TEST_F(LoaderTest, AMalformedLevelFileIsNamedWithItsFieldAndThePlayerGoesBack) {
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir / "levels");
  {
    // The inner block closes the stream, which flushes the text to disk before the loader reads
    // it.
    std::ofstream broken(dir / "levels" / "Level9.json");
    // This parses as JSON, so the error has to come from checking the fields, and the log must say
    // which object it was: index 0.
    broken << R"({"format": 1, "name": "Broken", "objects": [{"name": "Start", "kind": "marker", "size": [1, 2]}]})";
  }
  ::setenv("MR_RESOURCES", dir.path().c_str(), 1);
  MenuManager::m1 = true;
  mm().LoadLevel(9);
  // The variable must stay set for the whole load, because the level is read during it. It is then
  // removed before the checks, since it belongs to the process and would affect later tests.
  run(7.0);
  ::unsetenv("MR_RESOURCES");
  EXPECT_TRUE(world().log().contains("Level9.json: objects[0]")) << "the path and the offending field";
  EXPECT_TRUE(mm()._LevelSelect->active_self());
  EXPECT_FALSE(Motorcycle_Controller::Instance);
  // The player is told, in one sentence, over the level select.
  ASSERT_TRUE(AlertMessage::Instance);
  EXPECT_TRUE(AlertMessage::Instance->alertPanel->active_self());
  EXPECT_EQ(AlertMessage::Instance->messageText->text, MenuManager::kLevelNotLoaded);
  EXPECT_TRUE(AlertMessage::Instance->okayButton->object().active_self());
}

}  // namespace
