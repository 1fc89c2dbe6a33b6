// The ad manager's start-up: the low-memory rule, test mode and the ID
// lists, consent stored from an earlier run, a failed initialisation, the
// spaced-out preloads and the remote-configuration switch.
#include "ads_fixture.h"

#include "platform/device.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing_support::AdsFixture;
using testing_support::AdsWorld;

namespace {

using Unit = AdmobManager::_bannerAd;

// Steps the ad manager through its start-up by hand: build() creates and configures it, answer()
// or fail() ends the consent gathering, initialized() ends the SDK's own start, and the frames run
// after that bring the spaced preloads. Between steps the tests check what the fakes were asked
// for and what was logged since a mark(). The static AdmobManager::_isInitialized follows the
// SDK's part: false while it starts, true once it is up, empty again after a failure.
struct AdmobStartup : AdsFixture {};

TEST_F(AdmobStartup, TheLowMemoryRuleSwitchesEveryAdOperationOff) {
  struct Case {
    int memory_mb;
    bool rule_on;
    bool low;
  };
  const Case cases[] = {
      {1024, true, false},  // exactly the threshold is enough
      {1023, true, true},   // one megabyte less is not
      {512, false, false},  // without the rule any device runs ads
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.memory_mb << " MB, rule " << c.rule_on);
    // Each case needs its own world, with the memory set before build(), because the manager reads
    // it and applies the rule during start-up.
    AdsWorld game;
    game.world().device().override_memory_mb(c.memory_mb);
    game.build([&](AdmobManager& m) { m.StopShowingAdsOnLowEndDevices = c.rule_on; });
    AdmobManager& m = game.manager();
    EXPECT_EQ(m.deviceRam, static_cast<float>(c.memory_mb));
    EXPECT_EQ(m.lowRam, c.low);
    EXPECT_EQ(game.consent().gatherings.size(), c.low ? 0u : 1u) << "no consent form on a low-memory device";
    EXPECT_EQ(m.InterstitialAdId.size(), 1u) << "the ID lists exist on every device";
    // Only the 1023 MB case goes on; the other two may run ads.
    if (!c.low) continue;

    EXPECT_EQ(game.ads().initialize_calls, 0);
    const std::size_t from = game.mark();
    m.Show_BannerAd(0);
    m.Hide_BannerAd(0);
    m.Destroy_BannerAd(0);
    m.LoadAndShow_BannerAd(0);
    m.ShowInterstitialAd(0);
    m.RequestAndLoadInterstitialAd(0);
    m.DestroyInterstitialAd(0);
    m.LoadAppOpenAd();
    m.OnAppStateChanged(engine::AppState::foreground);
    int low_lines = 0;
    // Each matching line adds 1. Nine operations are called above, and the bound is a minimum, so
    // a call that logs the line twice is accepted.
    for (const std::string& line : game.lines_since(from)) low_lines += line == "LowRAM";
    EXPECT_GE(low_lines, 9) << "each operation says why it does nothing";
    EXPECT_TRUE(game.ads().banners.empty());
    EXPECT_TRUE(game.ads().interstitial_loads.empty());
    EXPECT_TRUE(game.ads().app_open_loads.empty());
  }
}

TEST_F(AdmobStartup, TestModeUsesTheTestUnitsAndOtherwiseTheTrimmedConfiguredOnes) {
  auto configure = [](bool test_mode) {
    // Captures test_mode by value, as the returned lambda runs inside build(), when configure()
    // has returned and its parameter is gone. Both worlds get the same units, so only the mode
    // differs.
    return [test_mode](AdmobManager& m) {
      m._TestMode = test_mode;
      Unit first, second;
      first.ANDROID = "  ca-app-pub-1111111111111111/2222222222 \n";
      second.ANDROID = "ca-app-pub-1111111111111111/3333333333";
      m._BannerAdUnit = {first, second};
      m._InterstitialAdUnit = {{"\tca-app-pub-1111111111111111/4444444444", ""}};
      m._RewardedAdUnit = {{"ca-app-pub-1111111111111111/5555555555", ""}};
      m._RewardedInterstitalAdUnit = {{"ca-app-pub-1111111111111111/6666666666", ""}};
      m._AppOpenAdUnit = {" ca-app-pub-1111111111111111/7777777777", ""};
    };
  };
  {
    AdsWorld game;
    // With consent already stored the SDK starts within build(), so no answer() is needed before
    // the checks.
    game.consent().can_request = true;
    game.build(configure(true));
    const AdmobManager& m = game.manager();
    // The list keeps the length of the configured one: two banner units give the test ID twice.
    EXPECT_THAT(m._BannerAdId, ElementsAre(AdmobManager::kTestBannerId, AdmobManager::kTestBannerId));
    EXPECT_THAT(m.InterstitialAdId, ElementsAre(AdmobManager::kTestInterstitialId));
    EXPECT_THAT(m.RewardedAdId, ElementsAre(AdmobManager::kTestRewardedId));
    EXPECT_THAT(m.RewardedInterstitialAdId, ElementsAre(AdmobManager::kTestRewardedInterstitialId));
    EXPECT_EQ(m._AppOpenAdId, AdmobManager::kTestAppOpenId);
    EXPECT_EQ(game.ads().initialize_calls, 1);
    EXPECT_FALSE(game.ads().configuration.has_value()) << "test mode sets no request configuration";
  }
  {
    AdsWorld game;
    game.consent().can_request = true;
    game.build(configure(false));
    const AdmobManager& m = game.manager();
    // The first ID was configured with two spaces before it and a space and a newline after it;
    // all four are gone.
    EXPECT_THAT(m._BannerAdId,
                ElementsAre("ca-app-pub-1111111111111111/2222222222", "ca-app-pub-1111111111111111/3333333333"));
    EXPECT_THAT(m.InterstitialAdId, ElementsAre("ca-app-pub-1111111111111111/4444444444"));
    EXPECT_EQ(m._AppOpenAdId, "ca-app-pub-1111111111111111/7777777777");
    // One entry per banner unit, so slots 0 and 1 index these lists as they do _BannerAdId.
    EXPECT_EQ(m._bannerViews.size(), 2u);
    EXPECT_EQ(m._bannerShowingForAllADs.size(), 2u);
    ASSERT_TRUE(game.ads().configuration.has_value());
    using Tag = engine::AdRequestConfiguration::Tag;
    EXPECT_EQ(game.ads().configuration->child_directed_treatment, Tag::no);
    EXPECT_EQ(game.ads().configuration->under_age_of_consent, Tag::no);
  }
}

TEST_F(AdmobStartup, ConsentFromAnEarlierRunStartsTheSdkBeforeTheRefreshCompletes) {
  consent().can_request = true;
  build();
  EXPECT_TRUE(ads().ios_pause);
  EXPECT_TRUE(ads().events_on_main_thread);
  EXPECT_EQ(ads().initialize_calls, 1) << "initialising while the consent refresh is still out";
  EXPECT_EQ(consent().gatherings.size(), 1u);
  // A value of false means the start is under way, so the request that follows the consent answer
  // must not start the SDK again.
  EXPECT_EQ(AdmobManager::_isInitialized, std::optional<bool>(false));

  const std::size_t from = mark();
  consent().answer();
  // An exact match: a second start would add "Google Mobile Ads Initializing." after this line, as
  // in the next test.
  EXPECT_THAT(lines_since(from), ElementsAre("Google Mobile Ads consent updated."));
  EXPECT_EQ(ads().initialize_calls, 1) << "the completion's second request does nothing";

  ads().initialized();
  EXPECT_EQ(AdmobManager::_isInitialized, std::optional<bool>(true));
  EXPECT_TRUE(logged("Google Mobile Ads initialization complete."));
  EXPECT_EQ(ads().interstitial_loads.size(), 1u) << "the preloads begin";
  EXPECT_EQ(ads().app_state_changed.size(), 1u) << "app-state changes are followed";
}

TEST_F(AdmobStartup, WithoutStoredConsentTheSdkWaitsForTheAnswerWhateverItIs) {
  build();
  EXPECT_EQ(ads().initialize_calls, 0);
  EXPECT_TRUE(logged("Google Mobile Ads gathering consent."));
  const std::size_t from = mark();
  consent().fail("The form could not be loaded.");
  // The failure is logged first, then the start goes ahead all the same; ElementsAre checks that
  // order too.
  EXPECT_THAT(lines_since(from), ElementsAre("Failed to gather consent with error: The form could not be loaded.",
                                             "Google Mobile Ads Initializing."));
  EXPECT_EQ(ads().initialize_calls, 1);
}

TEST_F(AdmobStartup, AFailedInitialisationLoadsNothingAndCanBeAskedForAgain) {
  build();
  consent().answer();
  ads().initialized(false);
  EXPECT_TRUE(logged("Google Mobile Ads initialization failed."));
  // Empty, not false: false would stand for a start still under way, while empty lets the call
  // below begin a new one.
  EXPECT_FALSE(AdmobManager::_isInitialized.has_value());
  EXPECT_TRUE(ads().interstitial_loads.empty());
  EXPECT_TRUE(ads().app_state_changed.empty());

  manager().InitializeGoogleMobileAds();
  EXPECT_EQ(ads().initialize_calls, 2);
  ads().initialized();
  EXPECT_EQ(AdmobManager::_isInitialized, std::optional<bool>(true));
  manager().InitializeGoogleMobileAds();
  EXPECT_EQ(ads().initialize_calls, 2) << "once done, never again";
}

TEST_F(AdmobStartup, FullScreenUnitsLoadTwoSecondsApartInGameTime) {
  // Five units in all. Only their number matters, since the loads use the test unit IDs.
  build([](AdmobManager& m) {
    m._InterstitialAdUnit.assign(3, {});
    m._RewardedAdUnit.assign(2, {});
  });
  consent().answer();
  ads().initialized();
  const double t0 = world().time().time();
  std::vector<double> at{0.0};  // the first interstitial is asked for inside the completion
  std::size_t seen = 1;
  // Ten seconds at 60 frames a second. Game time stands still for frames 150 to 209, one second,
  // which leaves 9 s for the last load at 8 s. A sequence on real time would make the third load
  // at 3 s of game time instead of 4.
  for (int frame = 0; frame < 60 * 10; ++frame) {
    if (frame == 150) world().time().set_scale(0.0f);  // a paused game holds the sequence
    if (frame == 210) world().time().set_scale(1.0f);
    hw.frames(1);
    const std::size_t loads = ads().interstitial_loads.size() + ads().rewarded_loads.size();
    // Notes the game time once for each new load; seen keeps earlier ones from being noted again.
    for (; seen < loads; ++seen) at.push_back(world().time().time() - t0);
  }
  ASSERT_EQ(at.size(), 5u);
  const double expected[] = {0, 2, 4, 6, 8};
  // The tolerance is just over one frame (1/60 s is about 0.017 s), as loads are noticed after a
  // frame has run. The interstitials come at 0, 2 and 4 s, the rewarded ads at 6 and 8 s.
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(at[i], expected[i], 0.02) << i;
  EXPECT_EQ(ads().interstitial_loads.size(), 3u);
  EXPECT_EQ(ads().rewarded_loads.at(1).unit, AdmobManager::kTestRewardedId);
  EXPECT_TRUE(ads().rewarded_interstitial_loads.empty()) << "a format without units is skipped";
  EXPECT_TRUE(ads().banners.empty()) << "banners load when first shown";
}

TEST_F(AdmobStartup, RemoteConfigurationStopsTheManagerAndItsOperationsDoNothing) {
  build([](AdmobManager& m) {
    m._UseRemoteConfig = true;
    m._TestMode = false;
  });
  EXPECT_TRUE(logged("Import Firebase RemoteConfig"));
  EXPECT_TRUE(consent().gatherings.empty());
  EXPECT_EQ(ads().initialize_calls, 0);
  // The ID list was never filled, so slot 0 does not exist for the operations below.
  EXPECT_TRUE(manager()._BannerAdId.empty());

  const std::size_t from = mark();
  manager().Show_BannerAd(0);
  manager().HideActiveBanners();
  manager().ShowInterstitialAd(0);
  // IsSupersetOf wants these three lines in any order and lets other lines through.
  EXPECT_THAT(lines_since(from), testing::IsSupersetOf({"_bannerViews 0 is Out of bound", "_BannerAdId is null",
                                                        "Interstitial Ad 0 is Out of bound"}));
  EXPECT_TRUE(ads().banners.empty());
  EXPECT_TRUE(ads().interstitial_loads.empty());
}

}  // namespace
