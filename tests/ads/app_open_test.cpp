// App-open ads: a return to the game with a usable ad (the backdrop, the
// banners hidden, the ad 0.3 s of real time later), one refused while
// another full-screen ad is up, the expiry on the device's clock (exactly
// at it, after it, and before any ad has loaded), the background, and the
// start-up window.
#include "ads_fixture.h"

#include "platform/device.h"

#include <gmock/gmock.h>

using testing::Contains;
using testing::ElementsAre;
using testing_support::AdsFixture;
using Clock = std::chrono::system_clock;

namespace {

struct AppOpenTest : AdsFixture {
  AppOpenTest() {
    world().device().override_clock([this] { return now; });
  }
  ~AppOpenTest() override { world().device().override_clock({}); }
  void come_back() { ads().app_state_changed.invoke(engine::AppState::foreground); }
  engine::Object& backdrop() { return *facade().BlackBackgroundImage; }

  Clock::time_point now = Clock::time_point(std::chrono::hours(24 * 365 * 50));
};

TEST_F(AppOpenTest, AReturnWithAUsableAdRaisesTheBackdropHidesTheBannersAndShowsItAMomentLater) {
  build_and_initialise();
  ASSERT_EQ(ads().app_open_loads.size(), 1u) << "initialisation asks for the first one";
  auto ad = ads().fill(ads().app_open_loads[0]);
  facade().ShowBannerAd_Admob(0);
  ads().banners[0]->loaded();

  now += std::chrono::hours(1);
  come_back();
  EXPECT_TRUE(manager().isShowingAppopen);
  EXPECT_TRUE(backdrop().active_self());
  EXPECT_FALSE(ads().banners[0]->visible());
  EXPECT_EQ(ad->shows, 0) << "the backdrop first";
  run_real(0.28);
  EXPECT_EQ(ad->shows, 0);
  run_real(0.04);
  EXPECT_EQ(ad->shows, 1) << "0.3 s of real time later";

  ad->open();
  ad->close();
  EXPECT_FALSE(manager().isShowingAppopen);
  EXPECT_FALSE(backdrop().active_self());
  EXPECT_EQ(ads().app_open_loads.size(), 2u) << "the next one is asked for";
  run_real(0.55);
  EXPECT_TRUE(ads().banners[0]->visible());
}

TEST_F(AppOpenTest, AReturnWhileAnotherFullScreenAdIsUpIsRefused) {
  build_and_initialise();
  auto app_open = ads().fill(ads().app_open_loads[0]);
  auto interstitial = ads().fill(ads().interstitial_loads[0]);
  manager().ShowInterstitialAd(0);
  const std::size_t from = mark();
  come_back();
  EXPECT_THAT(lines_since(from), ElementsAre("App State changed to : Foreground", "AnyFullScreenAdShowing == true"));
  run_real(0.5);
  EXPECT_EQ(app_open->shows, 0);
  EXPECT_EQ(ads().app_open_loads.size(), 1u);
  EXPECT_FALSE(manager().isShowingAppopen);
}

TEST_F(AppOpenTest, ExpiryOnTheDevicesClockDecidesBetweenShowingAndAskingAgain) {
  struct Case {
    const char* what;
    bool loaded;                // an ad has loaded at `now`
    std::chrono::seconds away;  // time from its load to the return
    bool shown;
    bool destroyed;  // the held ad is let go
    const char* says;
  };
  const Case cases[] = {
      {"within four hours", true, std::chrono::hours(4) - std::chrono::seconds(1), true, false, "Showing app open ad."},
      // Neither usable nor expired: a new one is asked for, the held one kept.
      {"exactly at the expiry", true, std::chrono::hours(4), false, false, "App open ad is not ready yet."},
      // Expired: it goes, and (the game's choice) a fresh one is asked for.
      {"after the expiry", true, std::chrono::hours(4) + std::chrono::seconds(1), false, true,
       "DateTime.Now > _expireTime "},
      {"before any has loaded", false, std::chrono::seconds(0), false, false, "DateTime.Now > _expireTime "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::AdsWorld game;
    game.world().device().override_clock([&] { return now; });
    game.build_and_initialise();
    std::shared_ptr<testing_support::FakeFullScreenRecord> ad;
    if (c.loaded) ad = game.ads().fill(game.ads().app_open_loads[0]);
    now += c.away;
    const std::size_t from = game.mark();
    game.ads().app_state_changed.invoke(engine::AppState::foreground);
    game.run_real(0.35);
    EXPECT_THAT(game.lines_since(from), Contains(c.says));
    EXPECT_EQ(game.manager().isShowingAppopen, c.shown);
    if (ad) {
      EXPECT_EQ(ad->shows, c.shown ? 1 : 0);
      EXPECT_EQ(ad->destroyed, c.destroyed);
      EXPECT_EQ(game.manager()._appOpenAd != nullptr, !c.destroyed);
    }
    EXPECT_EQ(game.ads().app_open_loads.size(), c.shown ? 1u : 2u) << "a new load unless one shows";
    game.world().device().override_clock({});
  }
}

TEST_F(AppOpenTest, GoingToTheBackgroundIsOnlyLogged) {
  build_and_initialise();
  auto ad = ads().fill(ads().app_open_loads[0]);
  const std::size_t from = mark();
  ads().app_state_changed.invoke(engine::AppState::background);
  run_real(0.5);
  EXPECT_THAT(lines_since(from), ElementsAre("App State changed to : Background"));
  EXPECT_EQ(ad->shows, 0);
  EXPECT_EQ(ads().app_open_loads.size(), 1u);
}

TEST_F(AppOpenTest, WithTheStartUpSwitchOnlyAnAdThatLoadsWithinTheWindowShowsAtOnce) {
  struct Case {
    double load_after;  // game seconds from start-up to the load's completion
    bool shown;
  };
  for (const Case c : {Case{1.0, true}, Case{3.5, false}}) {
    SCOPED_TRACE(c.load_after);
    testing_support::AdsWorld game;
    game.build_and_initialise([](AdmobManager& m) { m.CanShowAppOpenAtStartup = true; });
    game.hw.seconds(c.load_after);
    auto ad = game.ads().fill(game.ads().app_open_loads[0]);
    game.run_real(0.35);
    EXPECT_EQ(ad->shows, c.shown ? 1 : 0);
    EXPECT_FALSE(game.manager().CanShowAppOpenAtStartup) << "the window is over either way";
    EXPECT_EQ(game.facade().BlackBackgroundImage->active_self(), c.shown);
  }
}

TEST_F(AppOpenTest, WithAppOpenAdsSwitchedOffNoneIsAskedForOrShown) {
  build([](AdmobManager& m) { m.CanShowAppOpen = false; });
  consent().answer();
  ads().initialized();
  come_back();
  EXPECT_TRUE(ads().app_open_loads.empty());
  EXPECT_TRUE(logged("CanShowAppOpen =false"));
  EXPECT_FALSE(manager().isShowingAppopen);
}

}  // namespace
