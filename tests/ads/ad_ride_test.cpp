// The game's ads end to end on the simulated network, headless: a ride in
// which the level-load interstitial shows, is closed and the banners come
// back; and a session of the game binary whose ad and revenue events both
// local analytics services accept into analytics.db.
#include "ads/admob_manager.h"
#include "ads/ads_controller.h"
#include "content/resources.h"
#include "content/scenes.h"
#include "game_flow/menu_manager.h"
#include "platform/local_analytics/analytics_record.h"
#include "platform/sim_ads/sim_ads.h"
#include "support/headless_world.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using engine::SimAds;
using State = engine::SimAds::BannerState;

namespace {

TEST(AdRide, TheLevelLoadInterstitialShowsIsClosedAndTheBannersComeBack) {
  AdmobManager::_isInitialized.reset();  // one per program: this test's world is a new program
  testing_support::HeadlessWorld game;   // the simulated network; headless, consent is accepted
  engine::World& w = game.world();
  content::register_resources(w);
  w.scene().set_scene_list(content::scene_list());
  w.scene().load_now(0);  // the first scene: consent and the SDK start while the splash is up
  SimAds& sim = *w.find<SimAds>();
  AdmobManager& manager = *AdsController::Instance->_admobManager;
  engine::Object& backdrop = *AdsController::Instance->BlackBackgroundImage;

  // After the splash the main menu's banners come up; the interstitial has
  // preloaded meanwhile.
  auto ready = [&] {
    return sim.banner_state(0) == State::shown && sim.banner_state(1) == State::shown && manager._interstitialAd[0];
  };
  for (int i = 0; i < 60 * 8 && !ready(); ++i) game.frames(1);
  ASSERT_EQ(w.scene().active_scene_name(), "Game");
  ASSERT_EQ(sim.banner_state(0), State::shown);
  ASSERT_EQ(sim.banner_state(1), State::shown);
  ASSERT_TRUE(manager._interstitialAd[0]) << "the interstitial has loaded";

  // 1.5 s into the level load the interstitial covers the screen.
  MenuManager::Instance->StartLevel(1);
  game.seconds(1.6);
  ASSERT_TRUE(sim.fullscreen_shown());
  EXPECT_EQ(sim.fullscreen_format(), engine::AdFormat::interstitial);
  EXPECT_TRUE(manager.isShowingInterstitial);
  EXPECT_TRUE(backdrop.active_self());
  EXPECT_EQ(sim.banner_state(0), State::hidden);
  EXPECT_EQ(sim.banner_state(1), State::hidden);

  // The player closes it once its close button is there.
  game.seconds(2.1);
  ASSERT_TRUE(sim.close_fullscreen());
  game.frames(2);
  EXPECT_FALSE(sim.fullscreen_shown());
  EXPECT_FALSE(manager.isShowingInterstitial);
  EXPECT_FALSE(backdrop.active_self());
  EXPECT_EQ(sim.requests(engine::AdFormat::interstitial), 2) << "the slot loads the next one";
  game.seconds(0.6);
  EXPECT_EQ(sim.banner_state(0), State::shown);
  EXPECT_EQ(sim.banner_state(1), State::shown);

  // At "GO" the ride is on with banner 0 alone.
  game.seconds(6.0);
  ASSERT_TRUE(MenuManager::Instance->_GameScreen2->active_self());
  EXPECT_EQ(sim.banner_state(0), State::shown);
  EXPECT_EQ(sim.banner_state(1), State::hidden);
  EXPECT_EQ(sim.banner_state(2), State::hidden);
  EXPECT_EQ(sim.shown_count(engine::AdFormat::interstitial), 1);
}

TEST(AdSession, AHeadlessSessionRecordsAdAndRevenueEventsThatBothServicesAccept) {
  testing_support::TempDir dir;
  {
    std::ofstream script(dir / "ads.script");
    script << "wait-real 6\n"  // the splash, then the main menu with its banners
              "expect banner 0 shown\n"
              "click Play\n"
              "click Mode1\n"
              "wait 0.5\n"
              "click Level1\n"
              "wait 1.6\n"
              "expect fullscreen shown\n"
              "wait-real 2.1\n"
              "click AdClose\n"
              "wait-real 1\n"
              "expect fullscreen hidden\n"
              "expect banner 0 shown\n";
  }
  const auto run = testing_support::run_game(
      MR_GAME_BINARY, "--headless --data-dir " + dir.path().string() + " --script " + (dir / "ads.script").string());
  ASSERT_EQ(run.code, 0) << run.output;

  std::string why;
  auto record = engine::AnalyticsRecord::open_read_only(dir / "analytics.db", why);
  ASSERT_TRUE(record) << why;
  auto count = [&](std::string_view service, std::string_view name) {
    int n = 0;
    for (const engine::RecordedEvent& e : record->events(service)) n += e.name == name;
    return n;
  };
  // Revenue of the banner and of the interstitial, in both services.
  EXPECT_GE(count("firebase", "ad_impression"), 2);
  EXPECT_GE(count("gameanalytics", "business"), 2);
  // The interstitial's show and the banners shown again after it.
  EXPECT_GE(count("gameanalytics", "ads"), 2);
  EXPECT_GE(count("firebase", "ad_show"), 1);
  for (const engine::RecordedRefusal& r : record->refusals())
    ADD_FAILURE() << r.service << " refused " << r.name << ": " << r.reason;
}

}  // namespace

TEST(AdSession, TheAdvertisingLogIsWrittenOnlyWithAdsDebug) {
  testing_support::TempDir dir;
  const std::string args = "--headless --frames 60 --data-dir " + dir.path().string();
  const auto quiet = testing_support::run_game(MR_GAME_BINARY, args);
  const auto debug = testing_support::run_game(MR_GAME_BINARY, args + " --ads-debug");
  ASSERT_EQ(quiet.code, 0) << quiet.output;
  ASSERT_EQ(debug.code, 0) << debug.output;
  EXPECT_THAT(quiet.output, testing::Not(testing::HasSubstr("Google Mobile Ads")));
  EXPECT_THAT(debug.output, testing::HasSubstr("Google Mobile Ads gathering consent."));
  EXPECT_THAT(debug.output, testing::HasSubstr("Google Mobile Ads initialization complete."));
}
