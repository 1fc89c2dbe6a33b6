// The scene's ad hooks: the reward button that waits for a rewarded ad, the
// action lists fired on every enable and disable, and the test screen's
// operations (an interstitial button that shows nothing, a rewarded one that
// logs "REWARDED" when the reward is earned, the banner buttons).
#include "ads/ad_event_controller.h"
#include "ads/reward_ready_check.h"
#include "ads/testingads.h"
#include "ads_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>

using testing::ElementsAre;
using testing_support::AdsFixture;

namespace {

struct AdHooks : AdsFixture {
  // A reward button under RewardReadyCheck, made now (it looks at its first frame).
  RewardReadyCheck& reward_button(float recheck) {
    engine::Object& o = world().scene().create("RewardButton");
    o.add_component<engine::UiRect>();
    o.add_component<engine::UiButton>();
    auto& check = o.add_component<RewardReadyCheck>();
    check.RecheckTime = recheck;
    return check;
  }
  bool on(RewardReadyCheck& check) { return check.RewardedBtn->interactable(); }
  // The rewarded preload, answered with an ad.
  std::shared_ptr<testing_support::FakeFullScreenRecord> rewarded_loaded() {
    run_real(2.1);  // the interstitial's preload, then 2 s later the rewarded one
    return ads().fill(ads().rewarded_loads.at(0));
  }
};

TEST_F(AdHooks, TheRewardButtonComesOnOnceARewardedAdHasLoadedAndStaysOn) {
  build_and_initialise();
  RewardReadyCheck& looks_once = reward_button(0.0f);  // one look, at its first frame
  RewardReadyCheck& looks_again = reward_button(2.0f);
  hw.frames(1);
  EXPECT_FALSE(on(looks_once));
  EXPECT_FALSE(on(looks_again));
  auto ad = rewarded_loaded();
  run_real(2.0);
  EXPECT_FALSE(on(looks_once)) << "one look: off for its life";
  EXPECT_TRUE(on(looks_again)) << "a look every 2 s of real time";

  RewardReadyCheck& after = reward_button(0.0f);
  hw.frames(1);
  EXPECT_TRUE(on(after)) << "made after the ad loaded: on at its first frame";

  // Shown: the slot is empty while the next one loads, and the buttons stay on.
  manager().ShowRewardedAd(0, nullptr, nullptr);
  ad->open();
  ad->close();
  ASSERT_FALSE(manager()._rewardedAd[0]);
  run_real(2.5);
  EXPECT_TRUE(on(looks_again));
  EXPECT_TRUE(on(after));
}

TEST_F(AdHooks, TheActionListsFireOnEveryEnableAndDisable) {
  std::vector<std::string> fired;
  engine::Object& screen = world().scene().create("Screen");
  screen.set_active(false);
  auto& hooks = screen.add_component<AdEventController>();
  hooks.onEnable = {[&] { fired.push_back("shown 1"); }, [&] { fired.push_back("shown 2"); }};
  hooks.onDisable = {[&] { fired.push_back("hidden"); }};
  for (int i = 0; i < 2; ++i) {
    screen.set_active(true);
    screen.set_active(false);
  }
  EXPECT_THAT(fired, ElementsAre("shown 1", "shown 2", "hidden", "shown 1", "shown 2", "hidden"));
}

TEST_F(AdHooks, TheTestButtonsReachTheFacade) {
  build_and_initialise();
  Testingads& tests = world().scene().create("Testingads").add_component<Testingads>();

  // The interstitial button is the absent second network's: no ad, only its line.
  auto interstitial = ads().fill(ads().interstitial_loads[0]);
  std::size_t from = mark();
  tests.ShowInterStitial();
  EXPECT_THAT(lines_since(from), ElementsAre("Max SDK is removed from project, Please Add"));
  EXPECT_EQ(interstitial->shows, 0);

  // A rewarded ad: "REWARDED" once it is earned, and only then.
  from = mark();
  tests.ShowRewarded();  // nothing ready: nothing reported
  EXPECT_EQ(ads().rewarded_interstitial_loads.size(), 1u) << "a rewarded interstitial is asked for instead";
  auto ad = rewarded_loaded();
  tests.ShowRewarded();
  EXPECT_EQ(ad->shows, 1);
  ad->open();
  EXPECT_FALSE(logged("REWARDED"));
  ad->earn();
  ad->close();
  const auto lines = lines_since(from);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "REWARDED"), 1);

  // The banner buttons: show, hide and destroy a slot.
  tests.ShowBanner(2);
  ASSERT_EQ(ads().banners.size(), 1u);
  EXPECT_EQ(ads().banners[0]->position, engine::BannerPosition::top_right);
  ads().banners[0]->loaded();
  EXPECT_TRUE(ads().banners[0]->visible());
  tests.HideBanner(2);
  EXPECT_FALSE(ads().banners[0]->visible());
  tests.DestroyBanner(2);
  EXPECT_TRUE(ads().banners[0]->destroyed);
}

}  // namespace
