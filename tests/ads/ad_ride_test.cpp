// The game's ads end to end on the simulated network, headless: a ride in
// which the level-load interstitial shows, is closed and the banners come
// back; and a session of the game binary whose ad and revenue events both
// local analytics services accept into analytics.db.
#include "ads/admob_manager.h"
#include "ads/ads_controller.h"
#include "app/direct_ride.h"
#include "content/resources.h"
#include "content/scenes.h"
#include "game_flow/menu_manager.h"
#include "platform/local_analytics/analytics_record.h"
#include "platform/sim_ads/sim_ads.h"
#include "platform/sim_ads/sim_consent.h"
#include "ride/motorcycle_controller.h"
#include "support/headless_world.h"
#include "support/run_game.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

using engine::SimAds;
using State = engine::SimAds::BannerState;

namespace {

// Runs frames for `seconds` of real time (game time may stand still meanwhile).
void real_seconds(testing_support::HeadlessWorld& game, double seconds) {
  const double end = game->time().real_time() + seconds - 1e-9;
  while (game->time().real_time() < end) game.frames(1);
}

TEST(AdRide, TheLevelLoadInterstitialHoldsTheGameIsClosedAndTheBannersAndTheRideComeBack) {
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
  MenuManager& menu = *MenuManager::Instance;
  menu.StartLevel(1);
  game.seconds(1.5);
  for (int i = 0; i < 5 && !sim.fullscreen_shown(); ++i) game.frames(1);
  ASSERT_TRUE(sim.fullscreen_shown());
  EXPECT_EQ(sim.fullscreen_format(), engine::AdFormat::interstitial);
  EXPECT_TRUE(manager.isShowingInterstitial);
  EXPECT_TRUE(backdrop.active_self());
  EXPECT_EQ(sim.banner_state(0), State::hidden);
  EXPECT_EQ(sim.banner_state(1), State::hidden);

  // Behind it the game stands still, as a phone pauses the app behind the
  // ad: no game time, so the load screen and its count-down wait, while the
  // ad's own close button comes after 2 s of real time. The game's time
  // scale is the game's own and stays as the loader set it.
  const double game_time = w.time().time();
  real_seconds(game, 2.1);
  EXPECT_TRUE(w.time().held());
  EXPECT_EQ(w.time().time(), game_time);
  EXPECT_EQ(w.time().scale(), 1.0f);
  EXPECT_EQ(menu._LoadingLabel->text, "LOADING");
  EXPECT_FALSE(Motorcycle_Controller::Instance) << "the level is not built behind the ad";
  ASSERT_TRUE(sim.close_fullscreen()) << "its close button is there";
  game.frames(2);
  EXPECT_FALSE(w.time().held());
  EXPECT_FALSE(sim.fullscreen_shown());
  EXPECT_FALSE(manager.isShowingInterstitial);
  EXPECT_FALSE(backdrop.active_self());
  EXPECT_EQ(sim.requests(engine::AdFormat::interstitial), 2) << "the slot loads the next one";
  game.seconds(0.6);
  EXPECT_EQ(sim.banner_state(0), State::shown);
  EXPECT_EQ(sim.banner_state(1), State::shown);

  // The loader goes on where it stood: the level is built 5 s of game time
  // after the ad break, then "3", "2", "1", "GO", and the ride is on with
  // banner 0 alone.
  game.seconds(4.5);
  EXPECT_EQ(menu._LoadingLabel->text, "3");
  game.seconds(3.2);
  ASSERT_TRUE(menu._GameScreen2->active_self());
  EXPECT_EQ(sim.banner_state(0), State::shown);
  EXPECT_EQ(sim.banner_state(1), State::hidden);
  EXPECT_EQ(sim.banner_state(2), State::hidden);
  EXPECT_EQ(sim.shown_count(engine::AdFormat::interstitial), 1);
}

TEST(AdRide, ADirectStartOnAFirstRunHearsTheConsentAnswerBeforeTheGameAsksForItsBanners) {
  AdmobManager::_isInitialized.reset();
  engine::HeadlessBackendOptions backends;
  backends.consent = engine::ConsentAnswer::ask;  // the panel asks, as in a window
  testing_support::HeadlessWorld game({}, backends);
  engine::World& w = game.world();
  content::register_resources(w);
  w.scene().set_scene_list(content::scene_list());
  app::start_level(w, 1);
  SimAds& sim = *w.find<SimAds>();
  engine::SimConsent& consent = *w.find<engine::SimConsent>();
  real_seconds(game, 1.0);
  ASSERT_TRUE(consent.form_shown());
  EXPECT_NE(w.scene().active_scene_name(), "Game") << "the game waits for the answer";
  EXPECT_EQ(sim.requests(engine::AdFormat::banner), 0);

  ASSERT_TRUE(consent.answer(true));
  real_seconds(game, 3.0);
  ASSERT_EQ(w.scene().active_scene_name(), "Game");
  // The start-up banners, asked for with consent given, have their ads
  // (on screen, or hidden behind the level load's interstitial).
  const AdmobManager& manager = *AdsController::Instance->_admobManager;
  EXPECT_TRUE(manager._bannerLoaded[0]);
  EXPECT_TRUE(manager._bannerLoaded[1]);
  EXPECT_NE(sim.banner_state(0), State::absent);
  EXPECT_EQ(MenuManager::Instance->running_sequences("LoadLevelCoroutine"), 1u) << "and the level loads";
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
              "wait-real 1.6\n"  // the interstitial, which holds the game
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
