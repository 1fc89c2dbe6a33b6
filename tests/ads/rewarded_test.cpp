// Rewarded ads and rewarded interstitials: a show with both actions absent,
// the reward only when the network says it was earned (and the
// reward-received record at every close), refusals that run neither action,
// a failure to open, the close that reloads the slot and brings the banners
// back, and the ways the two formats differ.
#include "ads_fixture.h"

#include <gmock/gmock.h>

#include <functional>

using testing::ElementsAre;
using testing_support::AdsFixture;
using testing_support::FakeFullScreenRecord;

namespace {

const engine::AdError kNoFill{3, "No fill.", "com.google.android.gms.ads"};

// The two formats behind one face, so that a case can run on both.
struct Format {
  const char* name;
  std::function<void(AdmobManager&, int, AdmobManager::Action, AdmobManager::Action)> show;
  std::function<void(AdmobManager&, int)> load;
  std::function<std::size_t(testing_support::FakeMobileAds&)> loads;
  std::function<std::shared_ptr<FakeFullScreenRecord>(testing_support::FakeMobileAds&)> fill_latest;
  bool AdmobManager::*showing;
  const char* closed_log;
  const char* placement;  // of its GameAnalytics opened and closed records
};

const Format kRewarded{
    "rewarded",
    [](AdmobManager& m, int i, AdmobManager::Action r, AdmobManager::Action f) { m.ShowRewardedAd(i, r, f); },
    [](AdmobManager& m, int i) { m.RequestAndLoadRewardedAd(i); },
    [](testing_support::FakeMobileAds& a) { return a.rewarded_loads.size(); },
    [](testing_support::FakeMobileAds& a) { return a.fill(a.rewarded_loads.back()); },
    &AdmobManager::isShowingRewarded,
    "Rewarded ad full screen content closed.",
    "<RewardedAd>"};
const Format kRewardedInterstitial{"rewarded interstitial",
                                   [](AdmobManager& m, int i, AdmobManager::Action r, AdmobManager::Action f) {
  m.ShowRewardedInterstitalAd(i, r, f);
                                   },
                                   [](AdmobManager& m, int i) { m.RequestAndLoadRewarded_InterstitalAd(i); },
                                   [](testing_support::FakeMobileAds& a) {
  return a.rewarded_interstitial_loads.size();
},
    [](testing_support::FakeMobileAds& a) { return a.fill(a.rewarded_interstitial_loads.back()); },
    &AdmobManager::isShowingRewardedInterstitial, "Rewarded interstitial ad full screen content closed.",
    "<Rewarded_InterstitialAd>"};
const Format* const kFormats[] = {&kRewarded, &kRewardedInterstitial};

struct RewardedTest : AdsFixture {
  RewardedTest() {
    with_analytics();
    build_and_initialise();
    run_real(4.1);  // the preloads: the interstitial, then 2 s apart the rewarded ad and the rewarded interstitial
    manager().FullScreenAd_Shown.add([this] { notifications.push_back("shown"); });
    manager().FullScreenAd_Closed.add([this] { notifications.push_back("closed"); });
  }
  // The reward-received records GameAnalytics took for `format`.
  int rewards_recorded(const Format& format) {
    int n = 0;
    for (const engine::RecordedEvent& e : events("gameanalytics", "ads"))
      n += e.parameters["action"] == "reward_received" && e.parameters["placement"] == format.placement;
    return n;
  }
  std::vector<std::string> notifications;
  int rewards = 0;
  int failures = 0;
  AdmobManager::Action reward = [this] { ++rewards; };
  AdmobManager::Action failed = [this] { ++failures; };
};

TEST_F(RewardedTest, WithBothActionsAbsentAReadyAdShowsAndANotReadyOneOnlyLoads) {
  ASSERT_EQ(ads().rewarded_loads.size(), 1u);
  ASSERT_EQ(ads().rewarded_interstitial_loads.size(), 1u);
  for (const Format* f : kFormats) {
    SCOPED_TRACE(f->name);
    // Not ready (its preload is still out): a load is asked for, nothing else.
    const std::size_t loads = f->loads(ads());
    f->show(manager(), 0, nullptr, nullptr);
    EXPECT_EQ(f->loads(ads()), loads + 1);
    EXPECT_FALSE(manager().*(f->showing));
    EXPECT_TRUE(notifications.empty());

    // Ready: it shows; the reward, when it comes, changes nothing.
    auto ad = f->fill_latest(ads());
    f->show(manager(), 0, nullptr, nullptr);
    EXPECT_EQ(ad->shows, 1);
    EXPECT_TRUE(manager().*(f->showing));
    ad->open();
    ad->earn();
    ad->close();
    EXPECT_FALSE(manager().*(f->showing));
    EXPECT_THAT(notifications, ElementsAre("shown", "closed"));
    notifications.clear();
  }
}

TEST_F(RewardedTest, ARewardComesOnlyWhenEarnedYetEveryCloseRecordsARewardReceived) {
  for (const Format* f : kFormats) {
    SCOPED_TRACE(f->name);
    // Closed before the end: no reward, and the record all the same.
    auto early = f->fill_latest(ads());
    f->show(manager(), 0, reward, failed);
    early->open();
    early->close();
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(rewards_recorded(*f), 1);

    // Watched to the end.
    auto watched = f->fill_latest(ads());
    f->show(manager(), 0, reward, failed);
    watched->open();
    watched->earn();
    EXPECT_EQ(rewards, 1);
    watched->close();
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(rewards_recorded(*f), 2);
    EXPECT_EQ(failures, 0);
    rewards = 0;
  }
  EXPECT_EQ(refusals(), "");
}

TEST_F(RewardedTest, ARefusedShowRunsNeitherActionAndLoadsNothing) {
  struct Case {
    const char* what;
    std::function<void(AdmobManager&)> make;
    std::function<std::string(const Format&)> says;
  };
  const Case cases[] =
      {
          {"an interstitial is up", [](AdmobManager& m) { m.isShowingInterstitial = true; },
           [](const Format&) { return "AnyFullScreenAdShowing == true"; }},
          {"the device is short of memory", [](AdmobManager& m) { m.lowRam = true; },
           [](const Format&) { return "LowRAM"; }},
          {"no unit is configured",
           [](AdmobManager& m) {
    m._RewardedAdUnit.clear();
    m._RewardedInterstitalAdUnit.clear();
           },
           [](const Format& f) {
    return &f == &kRewarded ? "_RewardedAdUnit is Null" : "_RewardedInterstitalAdUnit is Null";
          }},
             };
  for (const Format* f : kFormats) {
    auto ad = f->fill_latest(ads());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(f->name) + ", " + c.what);
      const auto rewarded_units = manager()._RewardedAdUnit;  // put back after the case
      const auto stand_in_units = manager()._RewardedInterstitalAdUnit;
      c.make(manager());
      const std::size_t loads = f->loads(ads());
      const std::size_t from = mark();
      f->show(manager(), 0, reward, failed);
      EXPECT_THAT(lines_since(from), ElementsAre(c.says(*f)));
      EXPECT_EQ(ad->shows, 0);
      EXPECT_EQ(f->loads(ads()), loads);
      manager().isShowingInterstitial = false;
      manager().lowRam = false;
      manager()._RewardedAdUnit = rewarded_units;
      manager()._RewardedInterstitalAdUnit = stand_in_units;
    }
  }
  EXPECT_EQ(rewards + failures, 0);
}

TEST_F(RewardedTest, ACloseReloadsTheSlotAndTheBannersComeBack) {
  for (const Format* f : kFormats) {
    SCOPED_TRACE(f->name);
    facade().ShowBannerAd_Admob(0);
    ads().banners.back()->loaded();
    auto ad = f->fill_latest(ads());
    f->show(manager(), 0, reward, failed);
    EXPECT_FALSE(ads().banners.back()->visible()) << "hidden while the ad is up";
    ad->open();
    const std::size_t loads = f->loads(ads());
    const std::size_t from = mark();
    ad->close();
    EXPECT_FALSE(manager().*(f->showing));
    EXPECT_TRUE(ad->destroyed);
    EXPECT_EQ(f->loads(ads()), loads + 1) << "the same slot loads the next one";
    EXPECT_THAT(lines_since(from), testing::Contains(f->closed_log));
    run_real(0.55);
    EXPECT_TRUE(ads().banners.back()->visible()) << "the banner half a second later";
    facade().DestroyBanner_Admob(0);
  }
}

TEST_F(RewardedTest, AFailureToOpenIsHandledAsACloseAndRunsNeitherAction) {
  const engine::AdError reused{4, "The ad has already been shown.", "com.google.android.gms.ads"};
  const char* logs[] = {"Rewarded ad failed to open full screen content with error : ",
                        "Rewarded interstitial ad failed to open full screen content with error : "};
  for (int i = 0; i < 2; ++i) {
    const Format& f = *kFormats[i];
    SCOPED_TRACE(f.name);
    auto ad = f.fill_latest(ads());
    f.show(manager(), 0, reward, failed);
    const std::size_t loads = f.loads(ads());
    ad->fail_to_open(&reused);
    EXPECT_TRUE(logged(logs[i] + reused.text()));
    EXPECT_FALSE(manager().*(f.showing));
    EXPECT_EQ(f.loads(ads()), loads + 1);
    EXPECT_THAT(notifications, ElementsAre("shown", "closed"));
    notifications.clear();
  }
  EXPECT_EQ(rewards + failures, 0);
}

TEST_F(RewardedTest, TheTwoFormatsDifferWhereTheirTableSays) {
  // A load for a slot that is not there: the rewarded format says so, the
  // other stops without a word.
  std::size_t from = mark();
  manager().RequestAndLoadRewardedAd(1);
  manager().RequestAndLoadRewarded_InterstitalAd(1);
  EXPECT_THAT(lines_since(from), ElementsAre("Rewarded Ad 1 is Out of bound"));

  // A show for such a slot: both run _failed; only the rewarded interstitial logs.
  from = mark();
  manager().ShowRewardedAd(-1, reward, failed);
  EXPECT_EQ(failures, 1);
  manager().ShowRewardedInterstitalAd(-1, reward, failed);
  EXPECT_EQ(failures, 2);
  EXPECT_THAT(lines_since(from), ElementsAre("Rewarded_Interstitalad is not ready yet, failed."));
  EXPECT_EQ(ads().rewarded_loads.size(), 1u);
  EXPECT_EQ(ads().rewarded_interstitial_loads.size(), 1u);

  // At show time only the rewarded interstitial sends its show records.
  hw.frames(3);  // GameAnalytics' first frame, the Firebase check
  auto rewarded = ads().fill(ads().rewarded_loads.back());
  manager().ShowRewardedAd(0, reward, failed);
  EXPECT_TRUE(events("gameanalytics", "ads").empty());
  rewarded->close();
  auto stand_in = ads().fill(ads().rewarded_interstitial_loads.back());
  manager().ShowRewardedInterstitalAd(0, reward, failed);
  const auto shows = events("gameanalytics", "ads");
  ASSERT_EQ(shows.size(), 2u);  // the rewarded ad's close, then this show
  EXPECT_EQ(shows[1].parameters,
            (nlohmann::ordered_json{
                {"action", "show"},
                {"ad_type", "rewarded_video"},
                {"sdk_name", "ADMOB"},
                {"placement", " RewardedInterstitialAdId " + std::string(AdmobManager::kTestRewardedInterstitialId)}}));
  const auto firebase_shows = events("firebase", "ad_show");
  ASSERT_EQ(firebase_shows.size(), 1u);
  EXPECT_EQ(firebase_shows[0].parameters["ad_format"], "Rewarded Interstitial");
  EXPECT_EQ(firebase_shows[0].parameters["ad_unit_name"], AdmobManager::kTestRewardedInterstitialId);
  stand_in->close();

  // A load error: the rewarded ad logs its full text, the other its message.
  ads().fail(ads().rewarded_loads.back(), kNoFill);
  ads().fail(ads().rewarded_interstitial_loads.back(), kNoFill);
  EXPECT_TRUE(logged("Rewarded ad failed to load an ad with error : " + kNoFill.text()));
  EXPECT_TRUE(logged("RewardedInterstital ad failed to load with error: No fill."));
  EXPECT_FALSE(logged("RewardedInterstital ad failed to load with error: " + kNoFill.text()));
  EXPECT_EQ(refusals(), "");
}

}  // namespace
