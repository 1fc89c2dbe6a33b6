// Interstitials: a show that finds no ready ad loads instead, bad indices,
// refusal while another full-screen ad is up, the show and close with the
// slot reloading and the notifications, a failure to open, two loads in
// flight, and load errors.
#include "ads_fixture.h"

#include <gmock/gmock.h>

using testing::Contains;
using testing::ElementsAre;
using testing_support::AdsFixture;

namespace {

// Each test starts with an initialised manager whose preload for slot 0 has been asked for but not
// answered, so interstitial_loads already holds one entry that the test fills or fails itself. The
// two handlers write to one list, which lets a test check the order of shown and closed as well as
// their number.
struct InterstitialTest : AdsFixture {
  InterstitialTest() {
    build_and_initialise();
    manager().FullScreenAd_Shown.add([this] { notifications.push_back("shown"); });
    manager().FullScreenAd_Closed.add([this] { notifications.push_back("closed"); });
  }
  std::vector<std::string> notifications;
};

TEST_F(InterstitialTest, AShowBeforeTheAdHasLoadedAsksForAnotherLoadAndSaysSo) {
  ASSERT_EQ(ads().interstitial_loads.size(), 1u);  // the preload, still out
  // The mark limits lines_since to what the show writes. ElementsAre then compares the whole list,
  // so one extra log line fails the test.
  const std::size_t from = mark();
  manager().ShowInterstitialAd(0);
  EXPECT_THAT(lines_since(from), ElementsAre("Interstitial ad 0 is not ready yet."));
  ASSERT_EQ(ads().interstitial_loads.size(), 2u) << "a new load; the pending one is not cancelled";
  EXPECT_EQ(ads().interstitial_loads[1].unit, AdmobManager::kTestInterstitialId);
  EXPECT_TRUE(notifications.empty());

  // Two loads in flight: each completion stores its ad, the later one wins.
  auto first = ads().fill(ads().interstitial_loads[0]);
  // Answering in request order makes this ad the later one. Storing it in slot 0 must destroy the
  // ad already there, which is why first ends up destroyed without ever being shown.
  auto second = ads().fill(ads().interstitial_loads[1]);
  EXPECT_TRUE(first->destroyed);
  EXPECT_FALSE(second->destroyed);
  EXPECT_EQ(manager()._interstitialAd[0]->unit_id(), AdmobManager::kTestInterstitialId);
  manager().ShowInterstitialAd(0);
  EXPECT_EQ(second->shows, 1);
  EXPECT_EQ(first->shows, 0);
}

// There is one slot, so -1 is just below the range and 1 just past it. Four calls give three
// lines, because destroying slot 5 is refused silently. The load words its refusal differently
// from the show, and the single entry counted at the end is the preload.
TEST_F(InterstitialTest, AnIndexOutsideTheSlotsIsRefusedWithoutALoad) {
  const std::size_t from = mark();
  manager().ShowInterstitialAd(-1);
  manager().ShowInterstitialAd(1);
  manager().RequestAndLoadInterstitialAd(1);
  manager().DestroyInterstitialAd(5);
  EXPECT_THAT(lines_since(from), ElementsAre("Interstitial Ad -1 is Out of bound", "Interstitial Ad 1 is Out of bound",
                                             "_interstitialAd 1 is Out of bound"));
  EXPECT_EQ(ads().interstitial_loads.size(), 1u);
}

TEST_F(InterstitialTest, AShowIsRefusedWhileAnotherFullScreenAdIsUp) {
  auto ad = ads().fill(ads().interstitial_loads[0]);
  // The ad was filled beforehand, so not being ready cannot be the cause of a refusal. Each flag
  // is set by hand and put back before the next pass, which proves that either one blocks the show
  // on its own.
  for (bool AdmobManager::*flag : {&AdmobManager::isShowingRewarded, &AdmobManager::isShowingAppopen}) {
    manager().*flag = true;
    const std::size_t from = mark();
    manager().ShowInterstitialAd(0);
    EXPECT_THAT(lines_since(from), ElementsAre("AnyFullScreenAdShowing == true"));
    manager().*flag = false;
  }
  EXPECT_EQ(ad->shows, 0);
  EXPECT_EQ(ads().interstitial_loads.size(), 1u) << "no load is asked for either";
}

// The show call itself sets isShowingInterstitial and raises shown, before the network reports the
// ad as open. The later open() therefore adds no second notification, and only close() clears the
// flag.
TEST_F(InterstitialTest, ACloseReloadsTheSlotAndRaisesClosed) {
  auto ad = ads().fill(ads().interstitial_loads[0]);
  manager().ShowInterstitialAd(0);
  EXPECT_EQ(ad->shows, 1);
  EXPECT_TRUE(manager().isShowingInterstitial);
  EXPECT_TRUE(manager().AnyFullScreenAdShowing());
  EXPECT_THAT(notifications, ElementsAre("shown"));
  ad->open();
  EXPECT_TRUE(manager().isShowingInterstitial);

  const std::size_t from = mark();
  ad->close();
  EXPECT_THAT(lines_since(from), ElementsAre("Interstitial ad 0 full screen content closed. "));
  EXPECT_FALSE(manager().isShowingInterstitial);
  EXPECT_THAT(notifications, ElementsAre("shown", "closed"));
  EXPECT_TRUE(ad->destroyed) << "the shown ad is ended";
  EXPECT_FALSE(manager()._interstitialAd[0]);
  EXPECT_EQ(ads().interstitial_loads.size(), 2u) << "and the same slot loads the next one";
  hw.frames(2);  // the ended ad is let go after the frame; nothing refers to it
}

// By the time the failure arrives the show has already raised shown, so the failure has to raise
// closed to keep the pair complete, clear the flag and reload.
TEST_F(InterstitialTest, AFailureToOpenIsHandledAsAClose) {
  auto ad = ads().fill(ads().interstitial_loads[0]);
  manager().ShowInterstitialAd(0);
  const engine::AdError error{4, "The ad has already been shown.", "com.google.android.gms.ads"};
  ad->fail_to_open(&error);
  EXPECT_TRUE(logged("Interstitial ad 0 failed to open full screen content with error : " + error.text()));
  EXPECT_FALSE(manager().isShowingInterstitial);
  EXPECT_THAT(notifications, ElementsAre("shown", "closed"));
  EXPECT_EQ(ads().interstitial_loads.size(), 2u);

  // The second show works only because the first failure cleared the flag and asked for this load.
  // A null error must not be read: the log line then ends after the colon.
  auto next = ads().fill(ads().interstitial_loads[1]);
  manager().ShowInterstitialAd(0);
  next->fail_to_open(nullptr);
  EXPECT_TRUE(logged("Interstitial ad 0 failed to open full screen content with error : "));
}

// Neither outcome starts a load by itself. The count stays at 1 after the error, goes to 2 only
// through the next show, and stays at 2 after an answer carrying neither ad nor error.
TEST_F(InterstitialTest, ALoadErrorOrAnEmptyAnswerLeavesTheSlotEmpty) {
  const engine::AdError error{2, "Network error.", "com.google.android.gms.ads"};
  ads().fail(ads().interstitial_loads[0], error);
  EXPECT_TRUE(logged("Interstitial ad 0 failed to load an ad with error : " + error.text()));
  EXPECT_FALSE(manager()._interstitialAd[0]);
  manager().ShowInterstitialAd(0);  // the next show asks again
  ASSERT_EQ(ads().interstitial_loads.size(), 2u);
  ads().answer_with_nothing(ads().interstitial_loads[1]);
  EXPECT_TRUE(logged("Unexpected error: Interstitial ad  0 load event fired with null ad and null error."));
  EXPECT_FALSE(manager()._interstitialAd[0]);
  EXPECT_EQ(ads().interstitial_loads.size(), 2u) << "no retry of its own";
}

}  // namespace
