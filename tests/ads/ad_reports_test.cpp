// What the ads report to the two local analytics services: the revenue of a
// paid event and the show records, in forms both services accept and with
// the same facts (format, unit ID, currency, value).
#include "ads_fixture.h"

#include "analytics/firebase_analytics_handler.h"
#include "content/analytics_objects.h"
#include "platform/game_analytics.h"
#include "platform/local_analytics/analytics_record.h"
#include "platform/local_analytics/local_firebase_analytics.h"

#include <gmock/gmock.h>

#include <algorithm>

using engine::RecordedEvent;
using testing_support::AdsFixture;
using testing_support::FakeBanner;

namespace {

// Plays the ad network by hand on fake ads (loaded, paid, open, close) and reads back what each
// analytics service recorded. Each test starts with analytics on and the ad SDK initialised, makes
// its calls, then compares events() for "gameanalytics" and "firebase" and ends by checking that
// no event was refused. Events come back in the order they were sent, so the expected indexes
// follow the order of the calls.
struct AdReports : AdsFixture {
  AdReports() {
    with_analytics();
    build_and_initialise();
    hw.frames(3);  // the dependency check and GameAnalytics' first frame
  }
  // Takes the newest fake as the slot's banner, so the slot must have no view yet: showing a slot
  // again reuses its view, and back() could then be another slot's banner.
  FakeBanner& banner_up(int slot) {
    manager().Show_BannerAd(slot);
    FakeBanner& b = *ads().banners.back();
    b.loaded();
    return b;
  }
};

// The item_id form of the banner's unit ID, with an underscore in place of the slash; Firebase's
// ad_unit_name keeps the slash.
const std::string kBannerItem = "ca-app-pub-3940256099942544_6300978111";

TEST_F(AdReports, RevenueReachesBothServicesInAFormEachAccepts) {
  // Without both services up, the indexed checks below would have no events to read.
  ASSERT_TRUE(FirebaseAnalyticsHandler::Instance && FirebaseAnalyticsHandler::Instance->isInitialized);
  ASSERT_TRUE(world().find<engine::GameAnalytics>()->is_initialized());
  banner_up(0).paid({1234567, "USD", engine::AdValue::Precision::precise});
  auto interstitial = ads().fill(ads().interstitial_loads[0]);
  // Only the lower 32 bits of the micros go into the business event's amount.
  interstitial->paid({(std::int64_t{1} << 32) + 2500, "EUR", engine::AdValue::Precision::estimated});

  const auto business = events("gameanalytics", "business");
  ASSERT_EQ(business.size(), 2u);
  // ordered_json compares objects as sequences, so the order of the keys counts as well as their
  // values, and an extra key fails. The amount is the paid micros, unscaled.
  EXPECT_EQ(business[0].parameters, (nlohmann::ordered_json{{"currency", "USD"},
                                                            {"amount", 1234567},
                                                            {"item_type", "Banner"},
                                                            {"item_id", kBannerItem},
                                                            {"cart_type", ""}}));
  // 2^32 + 2500 = 4294969796 micros were paid; without the upper half 2500 is left.
  EXPECT_EQ(business[1].parameters["amount"], 2500);
  EXPECT_EQ(business[1].parameters["item_type"], "InterStitial ad id");
  EXPECT_EQ(business[1].parameters["item_id"], "ca-app-pub-3940256099942544_1033173712");

  const auto impressions = events("firebase", "ad_impression");
  ASSERT_EQ(impressions.size(), 2u);
  // The same payment in currency units: 1234567 micros / 1000000 = 1.234567.
  EXPECT_EQ(impressions[0].parameters, (nlohmann::ordered_json{{"ad_platform", "AdMob"},
                                                               {"ad_source", "AdMob Network"},
                                                               {"ad_format", "Banner"},
                                                               {"ad_unit_name", AdmobManager::kTestBannerId},
                                                               {"currency", "USD"},
                                                               {"value", 1.234567}}));
  EXPECT_EQ(impressions[1].parameters["ad_format"], "Interstitial");
  EXPECT_EQ(impressions[1].parameters["ad_unit_name"], AdmobManager::kTestInterstitialId);
  EXPECT_EQ(impressions[1].parameters["currency"], "EUR");
  // The message is evaluated only when the check fails, so front() is not reached on an empty
  // list.
  EXPECT_TRUE(record().refusals().empty()) << record().refusals().front().reason;
}

TEST_F(AdReports, ABannerShownAgainAndAnOpenedInterstitialSendTheirShowRecords) {
  FakeBanner& b = banner_up(1);
  EXPECT_TRUE(events("gameanalytics", "ads").empty()) << "a freshly loaded banner sends no show record";
  // Hiding keeps the loaded view, so the next Show_BannerAd brings it back without another load.
  // This second showing is what sends the banner's records.
  manager().Hide_BannerAd(1);
  manager().Show_BannerAd(1);
  ASSERT_TRUE(b.visible());

  auto interstitial = ads().fill(ads().interstitial_loads[0]);
  manager().ShowInterstitialAd(0);
  interstitial->open();

  const auto ad_events = events("gameanalytics", "ads");
  ASSERT_EQ(ad_events.size(), 2u);
  // The strings are matched as sent: the banner's placement starts with a space and carries its
  // unit ID, the interstitial's is a fixed text, and their sdk_name differs in case.
  EXPECT_EQ(ad_events[0].parameters,
            (nlohmann::ordered_json{{"action", "show"},
                                    {"ad_type", "banner"},
                                    {"sdk_name", "ADMOB"},
                                    {"placement", " _BannerAdId " + std::string(AdmobManager::kTestBannerId)}}));
  EXPECT_EQ(
      ad_events[1].parameters,
      (nlohmann::ordered_json{
          {"action", "show"}, {"ad_type", "interstitial"}, {"sdk_name", "Admob"}, {"placement", "<InterStitial>"}}));
  // Only the banner's second showing counts here; the interstitial's opening goes to GameAnalytics
  // alone.
  const auto shows = events("firebase", "ad_show");
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].parameters,
            (nlohmann::ordered_json{
                {"ad_platform", "AdMob"}, {"ad_format", "Banner"}, {"ad_unit_name", AdmobManager::kTestBannerId}}));
  EXPECT_TRUE(record().refusals().empty()) << record().refusals().front().reason;
}

TEST_F(AdReports, TheRewardedFormatsAndAppOpenAdsReportInTheSameAcceptedForms) {
  // The interstitial is asked for at 0 s, the rewarded ad at 2 s and the rewarded interstitial at
  // 4 s; the extra 0.1 s lets the last request go out.
  run_real(4.1);  // the rewarded preloads, 2 s apart
  auto rewarded = ads().fill(ads().rewarded_loads.at(0));
  auto stand_in = ads().fill(ads().rewarded_interstitial_loads.at(0));
  auto app_open = ads().fill(ads().app_open_loads.at(0));
  rewarded->paid({5000, "USD", engine::AdValue::Precision::estimated});
  stand_in->paid({4000, "USD", engine::AdValue::Precision::estimated});
  app_open->paid({1500, "GBP", engine::AdValue::Precision::precise});

  struct Row {
    const char* item_type;
    std::string_view unit;
    const char* ad_format;
  };
  // Rows stand in the order of the three paid() calls, since row i is checked against event i of
  // both services. item_type must match to the letter, trailing spaces included.
  const Row rows[] = {{"Rewarded", AdmobManager::kTestRewardedId, "Rewarded"},
                      {"RewardedInterstital ", AdmobManager::kTestRewardedInterstitialId, "Rewarded Interstitial"},
                      {"AppOpen ", AdmobManager::kTestAppOpenId, "App Open"}};
  const auto business = events("gameanalytics", "business");
  const auto impressions = events("firebase", "ad_impression");
  ASSERT_EQ(business.size(), 3u);
  ASSERT_EQ(impressions.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(rows[i].ad_format);
    std::string item(rows[i].unit);
    std::replace(item.begin(), item.end(), '/', '_');
    EXPECT_EQ(business[i].parameters["item_type"], rows[i].item_type);
    EXPECT_EQ(business[i].parameters["item_id"], item);
    EXPECT_EQ(impressions[i].parameters["ad_format"], rows[i].ad_format);
    EXPECT_EQ(impressions[i].parameters["ad_unit_name"], rows[i].unit);
  }
  EXPECT_EQ(impressions[2].parameters["currency"], "GBP");
  // 1500 micros / 1000000 = 0.0015.
  EXPECT_EQ(impressions[2].parameters["value"], 0.0015);

  // The opened and closed records of both rewarded formats.
  manager().ShowRewardedAd(0, nullptr, nullptr);
  rewarded->open();
  rewarded->close();
  manager().ShowRewardedInterstitalAd(0, nullptr, nullptr);
  stand_in->open();
  stand_in->close();
  std::vector<std::string> seen;
  for (const RecordedEvent& e : events("gameanalytics", "ads"))
    seen.push_back(e.parameters["action"].get<std::string>() + " " + e.parameters["placement"].get<std::string>());
  // Each entry is action, one space, placement, so the double space in the third comes from the
  // placement's own leading space. The rewarded interstitial gives two show records, the rewarded
  // ad one.
  EXPECT_THAT(seen, testing::ElementsAre(
                        "show <RewardedAd>", "reward_received <RewardedAd>",
                        "show  RewardedInterstitialAdId " + std::string(AdmobManager::kTestRewardedInterstitialId),
                        "show <Rewarded_InterstitialAd>", "reward_received <Rewarded_InterstitialAd>"));
  EXPECT_EQ(events("firebase", "ad_show").size(), 1u) << "the rewarded interstitial's show";
  EXPECT_EQ(refusals(), "");
}

}  // namespace
