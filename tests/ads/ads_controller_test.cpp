// The ad facade: the stored ads-removed state, the interstitial route, the
// loading countdown in real time, the backdrop and banners around a
// full-screen ad, the rewarded routes' fallback, the absent second network
// and the debug switch.
#include "ads_fixture.h"

#include "platform/store.h"

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing_support::AdsFixture;
using testing_support::AdsWorld;

namespace {

// Each test gets its own AdsWorld through the fixture, and nothing is built in it until the test
// calls build() or build_and_initialise(). Both helpers go through facade(), which dereferences
// AdsController::Instance, so they may be used only after that call.
struct FacadeTest : AdsFixture {
  engine::Object& panel() { return *facade()._LoadingAdStuff._Timer_Panel; }
  std::string display() { return facade()._LoadingAdStuff._CountdownDisplay->text; }
};

// Each row runs in a local AdsWorld, since the stored value has to be in place before the facade
// starts; the fixture's own world stays unbuilt. Only an exact 1 counts as removed: 2 and -1
// behave like 0 or an absent key.
TEST_F(FacadeTest, AdsRemovedAsOneDropsBannerAndInterstitialRequestsAndNothingElse) {
  struct Case {
    std::optional<std::int64_t> stored;
    bool removed;
  };
  const Case cases[] = {{std::nullopt, false}, {1, true}, {0, false}, {2, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    AdsWorld game;
    if (c.stored) game.world().store().set_int("AdsRemoved", *c.stored);
    game.build_and_initialise();
    AdsController& f = game.facade();
    EXPECT_EQ(f._adsRemoved, c.removed);
    // Initialisation has already asked for one interstitial, so the checks below compare with this
    // count and not with zero.
    const std::size_t loads = game.ads().interstitial_loads.size();

    // The two banner routes are called on different slots, so a game that still has ads ends up
    // with two views.
    f.ShowBannerAd_Admob(0);
    f.ShowBanner_Admob(1);
    EXPECT_EQ(game.ads().banners.size(), c.removed ? 0u : 2u);
    // With ads removed the list is empty and must not be indexed. Loading slot 0 puts it on
    // screen, without which the later check that it is hidden would pass by itself.
    if (!c.removed) game.ads().banners[0]->loaded();
    // Hiding and destroying also run in the removed case, where no view was ever created, and must
    // cope with empty slots.
    f.HideBannerAd_Admob(0);
    f.HideAllBanners_Admob();
    f.DestroyBanner_Admob(1);
    if (!c.removed) {
      EXPECT_FALSE(game.ads().banners[0]->visible());
      EXPECT_TRUE(game.ads().banners[1]->destroyed);
    }
    f.ShowInterstitialAd_Admob();
    f.ShowInterstitial_Loading_Admob(0);
    // Not removed: the request and the countdown each find the slot empty and load.
    EXPECT_EQ(game.ads().interstitial_loads.size(), loads + (c.removed ? 0u : 2u));
    EXPECT_EQ(f._LoadingAdStuff._Timer_Panel->active_self(), !c.removed);
    // Six seconds outlast the five-second countdown, so its panel and the stopped clock are gone
    // before the next part begins.
    game.run_real(6.0);

    // These work whatever is stored.
    const std::size_t before = game.ads().interstitial_loads.size();
    f.ShowInterstitialAd_All();
    EXPECT_EQ(game.ads().interstitial_loads.size(), before + 1);
    EXPECT_TRUE(game.logged("Admob Interstitial Ad Not Ready "));
    // Nothing rewarded is ready: each rewarded route says so at once and
    // asks for a rewarded interstitial.
    int failures = 0;
    const std::size_t stand_ins = game.ads().rewarded_interstitial_loads.size();
    // No frame runs between these calls and the check of the count, so both failure callbacks must
    // come from inside the calls.
    f.ShowRewardedAd_Admob([] {}, [&] { ++failures; });
    f.ShowRewardedInterstitialAd_Admob([] {}, [&] { ++failures; });
    EXPECT_EQ(failures, 2);
    EXPECT_EQ(game.ads().rewarded_interstitial_loads.size(), stand_ins + 2);
  }
}

TEST_F(FacadeTest, AnInterstitialRequestLoadsWhenNothingIsReadyAndTheNextOneShowsIt) {
  build_and_initialise();
  // Failing the start-up load empties the slot. Load 0 is that one, and load 1 is the one the
  // refused request asks for.
  ads().fail(ads().interstitial_loads[0], {3, "No fill.", "com.google.android.gms.ads"});
  facade().ShowInterstitialAd_Admob();
  ASSERT_EQ(ads().interstitial_loads.size(), 2u);
  EXPECT_FALSE(manager().isShowingInterstitial);
  auto ad = ads().fill(ads().interstitial_loads[1]);
  facade().ShowInterstitialAd_Admob();
  // The count covers the ad's whole life: had it also shown by itself when it filled, this would
  // be 2.
  EXPECT_EQ(ad->shows, 1);
  EXPECT_TRUE(manager().isShowingInterstitial);
}

TEST_F(FacadeTest, TheCountdownReadsFiveToOneInRealTimeWithTheGameStoodStill) {
  build_and_initialise();
  auto ad = ads().fill(ads().interstitial_loads[0]);
  std::vector<std::pair<std::string, double>> seen;  // each new text, at the real time it appeared
  // The hook looks at the display once a frame and keeps a text only when it differs from the last
  // one kept, which gives one entry for each change.
  world().add_frame_hook([&] {
    if (seen.empty() || seen.back().first != display()) seen.emplace_back(display(), world().time().real_time());
  });
  const double t0 = world().time().real_time();
  facade().ShowInterstitialAd_Loading_Admob();
  // The call sets "5" before any frame runs, so the test enters it by hand at t0. The hook then
  // finds it as the last text and does not add it again.
  seen.emplace_back(display(), t0);
  EXPECT_TRUE(panel().active_self());
  EXPECT_TRUE(facade()._LoadingAdStuff._BackGround->active_self());
  EXPECT_EQ(world().time().scale(), 0.0f);
  // The two runs sit on either side of the five-second end: at 4.9 s the ad is not yet shown and
  // the game still stands, at 5.1 s both have changed.
  run_real(4.9);
  EXPECT_EQ(ad->shows, 0);
  EXPECT_EQ(world().time().scale(), 0.0f);
  run_real(0.2);

  ASSERT_EQ(seen.size(), 6u);
  const char* texts[] = {"5", "4", "3", "2", "1", "0"};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(seen[i].first, texts[i]);
    // Text i is due i seconds after t0, so "3" comes at 2 s and "0" at 5 s. The tolerance of 0.02
    // s is a little more than one frame of 1/60 s, the finest step the hook can see.
    EXPECT_NEAR(seen[i].second - t0, static_cast<double>(i), 0.02) << texts[i];
  }
  EXPECT_FALSE(panel().active_self());
  EXPECT_EQ(world().time().scale(), 1.0f);
  EXPECT_EQ(ad->shows, 1) << "the ad is asked for one second after \"1\"";
}

// No frame runs after the call, so the whole countdown, from its first text to the show, has to
// finish inside it.
TEST_F(FacadeTest, ACountdownOfZeroEndsAtOnceAndLeavesThePausedGameRunning) {
  build_and_initialise();
  auto ad = ads().fill(ads().interstitial_loads[0]);
  facade()._LoadingAdStuff._CountdownTime = 0;
  world().time().set_scale(0.0f);  // the game was paused
  facade().ShowInterstitial_Loading_Admob(0);
  EXPECT_EQ(display(), "0");
  EXPECT_FALSE(panel().active_self());
  // The end sets the scale to 1 and does not bring back the 0 it found, so a caller that had
  // paused the game must pause it again.
  EXPECT_EQ(world().time().scale(), 1.0f);
  EXPECT_EQ(ad->shows, 1);
}

TEST_F(FacadeTest, WithShowWhenLoadedTheCountdownEndsAtTheFirstSecondMarkWithAnAd) {
  build_and_initialise();
  // With the start-up load failed the slot is empty, so the countdown itself has to ask for the ad
  // that later cuts it short.
  ads().fail(ads().interstitial_loads[0], {3, "No fill.", "com.google.android.gms.ads"});
  facade()._LoadingAdStuff.ShowWhenLoaded = true;
  facade()._LoadingAdStuff.ShowBackground = false;
  facade().ShowInterstitial_Loading_Admob(0);
  EXPECT_FALSE(facade()._LoadingAdStuff._BackGround->active_self());
  ASSERT_EQ(ads().interstitial_loads.size(), 2u) << "an empty slot starts loading";
  // The text turned to "4" at 1 s. The ad arrives at 1.5 s, between two marks, and is noticed only
  // at the next one: 1.5 + 0.55 = 2.05 s is just past it, and the text goes from "4" to "0"
  // without "3".
  run_real(1.5);
  EXPECT_EQ(display(), "4");
  auto ad = ads().fill(ads().interstitial_loads[1]);
  run_real(0.55);
  EXPECT_EQ(display(), "0");
  EXPECT_EQ(ad->shows, 1);
}

TEST_F(FacadeTest, WhileAFullScreenAdIsUpTheBackdropCoversTheGameAndTheBannersWait) {
  build_and_initialise();
  engine::Object& backdrop = *facade().BlackBackgroundImage;
  facade().ShowBannerAd_Admob(0);
  // The banner has to be on screen before the ad, or its being hidden would prove nothing.
  ads().banners[0]->loaded();
  auto ad = ads().fill(ads().interstitial_loads[0]);
  facade().ShowInterstitialAd_Admob();
  EXPECT_TRUE(backdrop.active_self());
  EXPECT_FALSE(ads().banners[0]->visible());
  // Backdrop and banner are both checked before another frame runs: closing lowers the backdrop
  // within the call, while the banner waits for a timer.
  ad->close();
  EXPECT_FALSE(backdrop.active_self()) << "the backdrop goes at once";
  EXPECT_FALSE(ads().banners[0]->visible());
  run_real(0.55);
  EXPECT_TRUE(ads().banners[0]->visible()) << "the banner half a second later";
}

TEST_F(FacadeTest, TheRewardedRouteFallsBackToARewardedInterstitialAndElseFailsAtOnce) {
  // One default unit of each rewarded kind is set through the configure step, which runs before
  // the manager's start-up frame, so the preloads find them.
  build([](AdmobManager& m) {
    m._RewardedAdUnit.assign(1, {});
    m._RewardedInterstitalAdUnit.assign(1, {});
  });
  consent().answer();
  ads().initialized();
  run_real(4.1);  // the preloads: interstitial, rewarded, rewarded interstitial
  ASSERT_EQ(ads().rewarded_loads.size(), 1u);
  ASSERT_EQ(ads().rewarded_interstitial_loads.size(), 1u);
  int rewards = 0, failures = 0;
  auto reward = [&] { ++rewards; };
  auto failed = [&] { ++failures; };

  // Neither ready: the failure at once, once, and a rewarded interstitial is asked for.
  facade().ShowRewardedAd_Admob(0, reward, [&] {
    ++failures;
    EXPECT_EQ(ads().rewarded_interstitial_loads.size(), 1u) << "before the reload";
  });
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(ads().rewarded_interstitial_loads.size(), 2u);
  EXPECT_EQ(ads().rewarded_loads.size(), 1u);

  // Only the rewarded interstitial ready: the rewarded slot reloads, the other shows.
  auto stand_in = ads().fill(ads().rewarded_interstitial_loads.back());
  facade().ShowRewardedAd_Admob(0, reward, failed);
  EXPECT_EQ(stand_in->shows, 1);
  EXPECT_EQ(ads().rewarded_loads.size(), 2u);
  // The caller's reward callback is handed on to the ad that takes the place of the rewarded one,
  // so earning there pays out as usual.
  stand_in->earn();
  EXPECT_EQ(rewards, 1);
  stand_in->close();

  // A rewarded ad ready: it shows.
  auto rewarded = ads().fill(ads().rewarded_loads.back());
  facade().ShowRewardedAd_Admob(0, reward, failed);
  EXPECT_EQ(rewarded->shows, 1);
  rewarded->close();  // closed before the reward: none
  EXPECT_EQ(rewards, 1);
  // Still the one failure from the first part: an ad closed without a reward calls neither
  // callback.
  EXPECT_EQ(failures, 1);
}

TEST_F(FacadeTest, TheRewardedCountdownLoadsWhatIsMissingAndEndsWithTheRewardedRoute) {
  build_and_initialise();
  int rewards = 0, failures = 0;
  auto reward = [&] { ++rewards; };
  auto failed = [&] { ++failures; };

  // Both slots empty: the rewarded one is loaded, not both; the game stands
  // still meanwhile (the preloads too).
  facade().ShowRewardedAd_Loading_Admob(reward, failed);
  EXPECT_TRUE(panel().active_self());
  EXPECT_EQ(world().time().scale(), 0.0f);
  EXPECT_EQ(ads().rewarded_loads.size(), 1u);
  EXPECT_TRUE(ads().rewarded_interstitial_loads.empty());
  // As with the interstitial, 4.9 s and then 0.2 s more bracket the end at five seconds.
  run_real(4.9);
  EXPECT_EQ(failures, 0);
  // Its end is the rewarded route: nothing is ready, so _failed at once and
  // a rewarded interstitial is asked for.
  run_real(0.2);
  EXPECT_FALSE(panel().active_self());
  EXPECT_EQ(world().time().scale(), 1.0f);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(ads().rewarded_interstitial_loads.size(), 1u);

  // A rewarded ad that arrives during the countdown shows at its end.
  facade().ShowRewardedAd_Loading_Admob(reward, failed);
  // The slot was still empty, and the latest load is the one filled here, while the countdown
  // runs.
  auto ad = ads().fill(ads().rewarded_loads.back());
  run_real(5.1);
  EXPECT_EQ(ad->shows, 1);
  ad->earn();
  ad->close();
  EXPECT_EQ(rewards, 1);

  // With a rewarded ad held, the countdown loads the rewarded interstitial instead.
  ads().fill(ads().rewarded_loads.back());
  const std::size_t rewarded_loads = ads().rewarded_loads.size();
  facade().ShowRewardedAd_Loading_Admob(reward, failed);
  EXPECT_EQ(ads().rewarded_loads.size(), rewarded_loads);
  // One load came from the failed end of the first countdown, the second from this start. No frame
  // follows, so this countdown never reaches its end and the failures stay at 1.
  EXPECT_EQ(ads().rewarded_interstitial_loads.size(), 2u);
  EXPECT_EQ(failures, 1);
}

TEST_F(FacadeTest, TheRewardedInterstitialRouteShowsOneThatIsReadyElseFailsAndLoads) {
  build_and_initialise();
  int failures = 0;
  // The reward callback may be null here because the test never lets the ad earn.
  facade().ShowRewardedInterstitialAd_Admob(nullptr, [&] {
    ++failures;
    EXPECT_TRUE(ads().rewarded_interstitial_loads.empty()) << "before the reload";
  });
  EXPECT_EQ(failures, 1);
  ASSERT_EQ(ads().rewarded_interstitial_loads.size(), 1u);
  auto ad = ads().fill(ads().rewarded_interstitial_loads[0]);
  facade().ShowRewardedInterstitialAd_Admob(nullptr, [&] { ++failures; });
  EXPECT_EQ(ad->shows, 1);
  EXPECT_EQ(failures, 1);
}

// build() alone is enough, as these routes need neither consent nor initialisation. ElementsAre
// wants exactly five lines for the five calls, so the mixed route ShowRewardedAd_Loading_All may
// log nothing else either.
TEST_F(FacadeTest, TheSecondNetworkOnlySaysItIsMissingAndCallsNoCallback) {
  build();
  bool called = false;
  auto mark_called = [&] { called = true; };
  const std::size_t from = mark();
  facade().ShowBannerAd_Max(0);
  facade().ShowInterstitialAd_Max();
  facade().ShowRewardedAd_Max(mark_called, mark_called);
  facade().ShowRewardedAd_Loading_All(mark_called, mark_called);
  facade().Test_ShowReward_Max();
  const std::string missing = "Max SDK is removed from project, Please Add";
  EXPECT_THAT(lines_since(from), ElementsAre(missing, missing, missing, missing, missing));
  EXPECT_FALSE(called);
}

TEST_F(FacadeTest, WithoutDebugModeTheAdvertisingLogIsSilent) {
  build();
  // The fixture builds with the log on, so it is switched off afterwards and the mark taken then.
  // The calls below would otherwise log, among them a banner index past the three slots and the
  // missing network.
  facade().DebugMode = false;
  const std::size_t from = mark();
  manager().Show_BannerAd(7);
  manager().ShowInterstitialAd(0);
  facade().ShowInterstitialAd_Max();
  consent().answer();
  EXPECT_TRUE(lines_since(from).empty());
}

}  // namespace
