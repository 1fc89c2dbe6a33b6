// Banners: the first show creates and loads the view, refusals and their
// messages, hiding and bringing back the banners around full-screen ads in
// real time, the sizes and the collapsible request, bad indices, a banner
// hidden before its ad came, a failed load and destroying a slot.
#include "ads_fixture.h"

#include <gmock/gmock.h>

using testing::Contains;
using testing::ElementsAre;
using testing_support::AdsFixture;
using testing_support::FakeBanner;

namespace {

using Unit = AdmobManager::_bannerAd;
using Size = Unit::BannerAdSize;

// Every test starts with consent answered, the network initialised and one interstitial load
// pending, which interstitial_up() relies on for its first ad.
struct BannerTest : AdsFixture {
  BannerTest() { build_and_initialise(); }

  /// The record of the view that slot `slot` holds now.
  FakeBanner& view_of(int slot) {
    // Records are listed in order of creation, not by slot: if slot 2 is shown first, its record
    // is banners[0]. They are therefore matched by the view's address, and an empty slot's null
    // matches none.
    const engine::BannerView* view = manager()._bannerViews.at(static_cast<std::size_t>(slot)).get();
    for (auto& b : ads().banners) {
      if (b->view == view && view) return *b;
    }
    // ADD_FAILURE marks the test as failed but lets it run on, so a reference still has to be
    // returned.
    ADD_FAILURE() << "slot " << slot << " holds no view";
    return *ads().banners.front();
  }
  /// Shows slot `slot` and lets its ad arrive.
  FakeBanner& show_loaded(int slot) {
    // The slot must not be wanted already, or the show is refused and no new load is there to
    // complete.
    manager().Show_BannerAd(slot);
    FakeBanner& b = view_of(slot);
    b.loaded();
    return b;
  }
  /// An interstitial comes up (the pending load fills, the game shows it).
  testing_support::FakeMobileAds::Record interstitial_up() {
    // The last load must still be pending. After an earlier ad has closed that is the slot's
    // reload, so the helper can be called again in the same test.
    auto ad = ads().fill(ads().interstitial_loads.back());
    manager().ShowInterstitialAd(0);
    ad->open();
    return ad;
  }
};

TEST_F(BannerTest, TheFirstShowCreatesTheViewWhichComesOnScreenWhenItsAdArrives) {
  // The settings are changed after start-up but before the first show, which is when the view is
  // created and takes its size and position.
  manager()._BannerAdUnit[2].adSize = Size::MediumRectangle;
  manager()._BannerAdUnit[2]._AdPosition = engine::BannerPosition::bottom_left;
  manager().Show_BannerAd(2);
  ASSERT_EQ(ads().banners.size(), 1u);
  FakeBanner& b = *ads().banners[0];
  EXPECT_EQ(b.unit, AdmobManager::kTestBannerId);
  EXPECT_EQ(b.size.width, 300);
  EXPECT_EQ(b.size.height, 250);
  EXPECT_EQ(b.position, engine::BannerPosition::bottom_left);
  ASSERT_EQ(b.loads.size(), 1u);
  EXPECT_TRUE(b.loads[0].extras.empty());
  EXPECT_EQ(b.shows, 0) << "the network puts a loaded view on screen by itself";
  // _bannerShowing means the banner is wanted, not that it can be seen: it is already true while
  // the view waits for its ad.
  EXPECT_TRUE(manager()._bannerShowing[2]);
  EXPECT_FALSE(b.visible());
  b.loaded();
  EXPECT_TRUE(manager()._bannerLoaded[2]);
  EXPECT_TRUE(b.visible());

  // Hidden and shown again: the same view, shown by the manager.
  manager().Hide_BannerAd(2);
  EXPECT_FALSE(b.visible());
  manager().Show_BannerAd(2);
  EXPECT_EQ(ads().banners.size(), 1u);
  // The first appearance came from the network and left the count at 0, so this 1 is the manager's
  // own show of the loaded view.
  EXPECT_EQ(b.shows, 1);
  EXPECT_TRUE(b.visible());
}

TEST_F(BannerTest, ASecondShowOfAWantedBannerIsRefusedAndLoadsNothing) {
  manager().Show_BannerAd(0);
  const std::size_t from = mark();
  manager().Show_BannerAd(0);
  EXPECT_THAT(lines_since(from),
              ElementsAre("_Banner Show called", "_bannerShowing true _bannerShowing[index] is True", "CanShowBanner"));
  ASSERT_EQ(ads().banners.size(), 1u);
  EXPECT_EQ(ads().banners[0]->loads.size(), 1u);
}

TEST_F(BannerTest, BannersHideForAFullScreenAdAndComeBackHalfASecondOfRealTimeAfterIt) {
  // Slots 0 and 1 are on screen and slot 2 was never asked for, which is why only the first two
  // are remembered below.
  FakeBanner& bottom = show_loaded(0);
  FakeBanner& top = show_loaded(1);
  auto ad = interstitial_up();
  EXPECT_FALSE(bottom.visible());
  EXPECT_FALSE(top.visible());
  EXPECT_THAT(manager()._bannerShowingForAllADs, ElementsAre(true, true, false));

  // The game's own hide is refused for a banner hidden for the ad.
  const std::size_t from = mark();
  // If this hide went through and cleared the mark, the restore would no longer know that the
  // banner has to come back.
  manager().Hide_BannerAd(0);
  EXPECT_THAT(lines_since(from), Contains("CanHideBanner[0] is False"));
  EXPECT_TRUE(manager()._bannerShowingForAllADs[0]);

  world().time().set_scale(0.0f);  // real time goes on while the game's stands still
  ad->close();
  // The restore is due at 0.5 s: the banners are still hidden at 0.45 s and back at 0.55 s.
  run_real(0.45);
  EXPECT_FALSE(bottom.visible());
  run_real(0.1);
  EXPECT_TRUE(bottom.visible());
  EXPECT_TRUE(top.visible());
  EXPECT_EQ(ads().banners.size(), 2u) << "the loaded views are shown again, not made anew";
  // The restore clears the marks, so the game can hide these banners itself again.
  EXPECT_THAT(manager()._bannerShowingForAllADs, ElementsAre(false, false, false));
}

TEST_F(BannerTest, ASecondFullScreenAdWithinTheHalfSecondCancelsTheRestore) {
  FakeBanner& bottom = show_loaded(0);
  auto first = interstitial_up();
  first->close();  // the slot reloads
  run_real(0.25);
  interstitial_up();
  // This ends 0.75 s after the first close, well past the 0.5 s at which its restore would have
  // run.
  run_real(0.5);
  EXPECT_FALSE(bottom.visible()) << "the first close's restore was cancelled";
  // The banner was already hidden when the second ad came up, so its mark has to survive that
  // second round of hiding; otherwise the last close would have nothing to bring back.
  EXPECT_TRUE(manager()._bannerShowingForAllADs[0]) << "and the banner is still remembered";
  ads().interstitials.back()->close();
  run_real(0.55);
  EXPECT_TRUE(bottom.visible());
}

TEST_F(BannerTest, ARestoreThatFindsAnotherFullScreenAdInFrontGivesUp) {
  FakeBanner& bottom = show_loaded(0);
  auto ad = interstitial_up();
  ad->close();
  // Setting the flag directly leaves the pending restore uncancelled, so it runs at its time and
  // has to look for an ad in front by itself.
  manager().isShowingRewarded = true;  // something else came up without a notification
  run_real(0.55);
  EXPECT_TRUE(logged("AnyFullScreenAdShowing returned False, means Full Screen Already Active"));
  EXPECT_FALSE(bottom.visible());
  // The mark stays set after giving up, so the banner is still known as one to bring back.
  EXPECT_TRUE(manager()._bannerShowingForAllADs[0]);
}

// A collapsible unit has the same 320 by 50 as a plain banner; what sets it apart is in the
// request, not in the size. The adaptive sizes are compared by their flags as well as by their
// numbers.
TEST_F(BannerTest, EachSizeMapsToItsSdkSize) {
  struct Case {
    Size size;
    engine::BannerSize expected;
  };
  const Case cases[] = {
      {Size::Banner, {320, 50}},
      {Size::MediumRectangle, {300, 250}},
      {Size::IABBanner, {468, 60}},
      {Size::Leaderboard, {728, 90}},
      {Size::adaptiveSize, engine::BannerSize::anchored_adaptive_full_width()},
      {Size::adaptiveCustomSize_500, engine::BannerSize::anchored_adaptive(500)},
      {Size::collapsible, {320, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.size));
    Unit unit;
    unit.adSize = c.size;
    const auto got = unit._AdSize();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->width, c.expected.width);
    EXPECT_EQ(got->height, c.expected.height);
    EXPECT_EQ(got->adaptive, c.expected.adaptive);
    EXPECT_EQ(got->full_width, c.expected.full_width);
    // _AdSize() also stores its result in _adsize, and that stored value is what an unlisted size
    // falls back on below.
    EXPECT_EQ(unit._adsize->width, got->width) << "the size is kept";
  }
  Unit other;
  // 42 matches no listed size, so _AdSize() changes nothing and returns what _adsize holds: empty
  // at first, then the leaderboard put there by hand.
  other.adSize = static_cast<Size>(42);
  EXPECT_FALSE(other._AdSize().has_value()) << "a value outside the list leaves nothing set";
  other._adsize = engine::BannerSize::leaderboard();
  EXPECT_EQ(other._AdSize()->width, 728) << "or what was set before";
}

TEST_F(BannerTest, ACollapsibleUnitAsksForTheCollapsibleFormWithItsUnitId) {
  manager()._BannerAdUnit[1].adSize = Size::collapsible;
  manager().Show_BannerAd(1);
  FakeBanner& b = view_of(1);
  EXPECT_EQ(b.size.width, 320);
  EXPECT_EQ(b.size.height, 50);
  ASSERT_EQ(b.loads.size(), 1u);
  // ElementsAre allows no further extras, so the request carries exactly the form and the unit's
  // id.
  EXPECT_THAT(b.loads[0].extras, ElementsAre(std::pair<const std::string, std::string>("collapsible", "bottom"),
                                             std::pair<const std::string, std::string>(
                                                 "collapsible_request_id", std::string(AdmobManager::kTestBannerId))));
}

// The table has slots 0 to 2, so 3 is the first index past the end and -1 the first before it. The
// messages are looked for among the lines of all four calls together, and no view may come of any
// of them.
TEST_F(BannerTest, AnIndexOutsideTheTableIsRefusedWithItsMessage) {
  const std::size_t from = mark();
  manager().Show_BannerAd(-1);
  manager().Hide_BannerAd(3);
  manager().Destroy_BannerAd(3);
  manager().LoadAndShow_BannerAd(-1);
  const auto lines = lines_since(from);
  EXPECT_THAT(lines, Contains("_bannerViews -1 is Out of bound"));
  EXPECT_THAT(lines, Contains("_bannerViews 3 is Out of bound"));
  EXPECT_THAT(lines, Contains("CanHideBanner[3] is False"));
  EXPECT_THAT(lines, Contains("Index for _bannerViews -1 is Out of Bound"));
  EXPECT_TRUE(ads().banners.empty());
}

TEST_F(BannerTest, ABannerHiddenBeforeItsAdArrivesStaysOffTheScreen) {
  manager().Show_BannerAd(1);
  FakeBanner& b = view_of(1);
  // The hide withdraws the wish for the banner but does not stop its load, so the ad still arrives
  // and the manager must take the view off the screen at that moment.
  manager().Hide_BannerAd(1);
  const std::size_t from = mark();
  b.loaded();
  EXPECT_THAT(lines_since(from), Contains("CanHideBanner[1] is False"));
  EXPECT_FALSE(b.visible());
  // The slot counts as loaded although it is hidden, which lets the next show put the view up at
  // once without a second load.
  EXPECT_TRUE(manager()._bannerLoaded[1]);
  manager().Show_BannerAd(1);
  EXPECT_TRUE(b.visible()) << "the next show puts the loaded view up";
}

TEST_F(BannerTest, ABannerWhoseAdArrivesBehindAFullScreenAdWaitsForTheRestore) {
  manager().Show_BannerAd(0);
  FakeBanner& b = view_of(0);
  // The slot is wanted but has nothing on screen yet when the interstitial comes up, and it must
  // still be marked for the restore.
  auto ad = interstitial_up();
  b.loaded();  // still loading when the ad came up
  EXPECT_FALSE(b.visible()) << "kept off the screen, under the ad";
  ad->close();
  run_real(0.55);
  EXPECT_TRUE(b.visible()) << "it comes back with the others";
  EXPECT_EQ(ads().banners.size(), 1u) << "its loaded view, not a new one";
}

TEST_F(BannerTest, AFailedLoadKeepsTheSlotWantedUntilAHideAndTheNextShowMakesTheViewAnew) {
  manager().Show_BannerAd(0);
  view_of(0).load_failed(engine::AdError{3, "No fill.", "com.google.android.gms.ads"});
  EXPECT_TRUE(logged("_bannerViews 0 Banner ad failed to load with error: No fill."));
  EXPECT_FALSE(manager()._bannerLoaded[0]);
  // The failed load leaves _bannerShowing set, so this show is refused like any second show of a
  // wanted banner.
  manager().Show_BannerAd(0);
  EXPECT_EQ(ads().banners.size(), 1u) << "refused while the slot is still wanted";
  // The hide clears the wish. The next show then finds a view that never loaded, destroys it and
  // creates another, so the failed view is not left behind.
  manager().Hide_BannerAd(0);
  manager().Show_BannerAd(0);
  ASSERT_EQ(ads().banners.size(), 2u);
  EXPECT_TRUE(ads().banners[0]->destroyed);
  EXPECT_FALSE(ads().banners[1]->destroyed);
}

TEST_F(BannerTest, DestroyEndsTheViewAndClearsTheSlot) {
  FakeBanner& b = show_loaded(2);
  manager().Destroy_BannerAd(2);
  EXPECT_TRUE(b.destroyed);
  EXPECT_FALSE(manager()._bannerViews[2]);
  // All three marks must go with the view: a leftover wish would refuse the next show, and a
  // leftover restore mark would name a slot that has no view.
  EXPECT_FALSE(manager()._bannerLoaded[2] || manager()._bannerShowing[2] || manager()._bannerShowingForAllADs[2]);
  // The test's record outlives the view it describes, so it can still be told to report a payment
  // after the destroy.
  b.paid({1000, "USD", engine::AdValue::Precision::precise});  // a destroyed view raises nothing
  manager().Show_BannerAd(2);
  // The second record shows that the slot is usable again and that the show made a new view
  // instead of reaching for the destroyed one.
  EXPECT_EQ(ads().banners.size(), 2u);
}

}  // namespace
