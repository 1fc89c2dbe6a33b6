/*
 * Puts one long-lived facade between the game and the ad manager. Requests first pass checks such
 * as a missing manager, an empty unit list or removed ads; the manager's slots are then read
 * through Holds to choose between showing an ad and loading one. The manager's shown and closed
 * events come back here to hide the banners around a full-screen ad and restore them. The loading
 * variants run a countdown sequence first, which gives a slot time to fill, and show the ad at its
 * end. Calls for the second network only print a status.
 */
#include "ads/ads_controller.h"

#include "platform/log.h"
#include "platform/store.h"
#include "platform/time.h"
#include "platform/world.h"

#include <fmt/format.h>

namespace {

constexpr const char* kMaxMissing = "Max SDK is removed from project, Please Add";

// An object that is unset or already gone is passed over, so the panels and images are optional.
void show(const engine::ObjectRef& object, bool on) {
  if (engine::Object* o = object.get()) o->set_active(on);
}

}  // namespace

// Answers for any ad format whether a slot has an ad; with `ready` set, the ad must also be
// showable now. A negative index is refused before the cast, which would turn it into a huge
// number. With two slots, indexes 0 and 1 are looked up, while -1 and 2 give false.
template <class Ad>
bool AdsController::Holds(const std::vector<std::unique_ptr<Ad>>& slots, int index, bool ready) {
  if (index < 0 || static_cast<std::size_t>(index) >= slots.size()) return false;
  const Ad* ad = slots[static_cast<std::size_t>(index)].get();
  return ad && (!ready || ad->can_show());
}

// --- Hooks ----------------------------------------------------------------------

void AdsController::awake() {
  if (!Instance) {
    Instance = this;
    scene().keep_across_loads(object());
  } else {
    // A later scene brought a second facade: the first one stays.
    scene().destroy(object());
  }
  if (AdmobManager* manager = _admobManager.get()) manager->_TestMode = TestMode;
  // Only a stored value of 1 means the ads were removed. Without the key, the field keeps the
  // value it had.
  if (world().has_store() && store().has("AdsRemoved")) _adsRemoved = store().get_int("AdsRemoved") == 1;
}

void AdsController::on_enable() {
  AdmobManager* manager = _admobManager.get();
  if (!manager) return;
  // The manager keeps these handlers, so they hold a Ref and do nothing if the facade has gone by
  // the time an ad opens or closes.
  const engine::Ref<AdsController> self(this);
  manager->FullScreenAd_Shown.add([self] {
    if (AdsController* facade = self.get()) facade->HideActiveBanners_All();
  });
  manager->FullScreenAd_Closed.add([self] {
    if (AdsController* facade = self.get()) facade->ShowActiveBanners_All();
  });
}

// The timer panel stays hidden until a countdown begins.
void AdsController::start() { show(_LoadingAdStuff._Timer_Panel, false); }

// The black image is switched together with the banners: on while they are hidden for a
// full-screen ad, off when they return. It is switched even when there is no manager.
void AdsController::HideActiveBanners_All() {
  if (AdmobManager* manager = _admobManager.get()) manager->HideActiveBanners();
  show(BlackBackgroundImage, true);
}

void AdsController::ShowActiveBanners_All() {
  if (AdmobManager* manager = _admobManager.get()) manager->ShowActiveBanners();
  show(BlackBackgroundImage, false);
}

// --- Banners ------------------------------------------------------------------------

void AdsController::ShowBanner_Admob(int index) {
  if (_adsRemoved) return;
  if (AdmobManager* manager = _admobManager.get()) manager->Show_BannerAd(index);
}

void AdsController::HideBanner_Admob(int index) {
  if (_adsRemoved) return;
  if (AdmobManager* manager = _admobManager.get()) manager->Hide_BannerAd(index);
}

void AdsController::DestroyBanner_Admob(int index) {
  if (_adsRemoved) return;
  if (AdmobManager* manager = _admobManager.get()) manager->Destroy_BannerAd(index);
}

// Counts the units, not the banners on screen, and goes through HideBanner_Admob, so it too has no
// effect once ads are removed.
void AdsController::HideAllBanners_Admob() {
  AdmobManager* manager = _admobManager.get();
  if (!manager) return;
  for (std::size_t i = 0; i < manager->_BannerAdUnit.size(); ++i) HideBanner_Admob(static_cast<int>(i));
}

void AdsController::HideAllBanners_ALL() {
  if (_admobManager) HideAllBanners_Admob();
}

// --- Interstitials ----------------------------------------------------------------------

void AdsController::ShowInterstitial_Admob(int index) {
  AdmobManager* manager = _admobManager.get();
  if (!manager) return;
  // The unit list is tested before _adsRemoved, so an empty list is reported even to a player
  // without ads.
  if (manager->_InterstitialAdUnit.empty()) {
    PrintStatus("_InterstitialAdUnit is Null");
    return;
  }
  if (_adsRemoved) return;
  if (Holds(manager->_interstitialAd, index, true)) {
    manager->ShowInterstitialAd(index);
  } else {
    // Nothing to show now; the ad this brings waits for the next request.
    manager->RequestAndLoadInterstitialAd(index);
  }
}

void AdsController::ShowInterstitialAd_All() {
  AdmobManager* manager = _admobManager.get();
  if (!manager) return;
  // Slot 0 is the only one tried here; if it is not ready, a load is requested for it and nothing
  // is shown this time.
  if (!manager->_InterstitialAdUnit.empty() && Holds(manager->_interstitialAd, 0, true)) {
    manager->ShowInterstitialAd(0);
    return;
  }
  manager->RequestAndLoadInterstitialAd(0);
  PrintStatus("Admob Interstitial Ad Not Ready ");
}

// --- Rewarded ----------------------------------------------------------------------------

void AdsController::ShowRewardedAd_Admob(int index, Action _reward, Action _failed) {
  AdmobManager* manager = _admobManager.get();
  if (!manager) return;
  if (manager->_RewardedAdUnit.empty()) {
    PrintStatus("_RewardedAdUnit is Null");
    return;
  }
  if (Holds(manager->_rewardedAd, index, true)) {
    // The callbacks are moved only in a branch that returns, so the later branches still find them
    // intact.
    manager->ShowRewardedAd(index, std::move(_reward), std::move(_failed));
    return;
  }
  if (!manager->_RewardedInterstitalAdUnit.empty() && Holds(manager->_rewardedInterstitialAd, index, true)) {
    // The rewarded slot loads afresh while the rewarded interstitial stands in.
    manager->RequestAndLoadRewardedAd(index);
    manager->ShowRewardedInterstitalAd(index, std::move(_reward), std::move(_failed));
    return;
  }
  // The callback may be empty, as it is in the test operations below, so it is tested before the
  // call.
  if (_failed) _failed();
  manager->RequestAndLoadRewarded_InterstitalAd(index);
}

void AdsController::ShowRewardedInterstitialAd_Admob(int index, Action _reward, Action _failed) {
  AdmobManager* manager = _admobManager.get();
  if (!manager) return;
  if (manager->_RewardedInterstitalAdUnit.empty()) {
    PrintStatus("_RewardedInterstitialAdUnit is Null");
    return;
  }
  if (Holds(manager->_rewardedInterstitialAd, index, true)) {
    manager->ShowRewardedInterstitalAd(index, std::move(_reward), std::move(_failed));
    return;
  }
  if (_failed) _failed();
  manager->RequestAndLoadRewarded_InterstitalAd(index);
}

// --- Loading countdown -------------------------------------------------------------------

void AdsController::ShowInterstitial_Loading_Admob(int index) {
  AdmobManager* manager = _admobManager.get();
  if (!manager) return;
  if (manager->_InterstitialAdUnit.empty()) {
    PrintStatus("_InterstitialAdUnit is Null");
    return;
  }
  // These checks come before the sequence starts, so no panel appears and time is not frozen for
  // an ad that could not follow.
  if (_adsRemoved) return;
  start_sequence("Countdown_Admob", Countdown_Admob(index));
}

void AdsController::ShowRewarded_Loading_Admob(int index, Action _reward, Action _failed) {
  AdmobManager* manager = _admobManager.get();
  if (!manager) return;
  if (manager->_RewardedAdUnit.empty()) {
    PrintStatus("_RewardedAdUnit is Null");
    return;
  }
  start_sequence("Countdown_Admob", Countdown_Admob(index, std::move(_reward), std::move(_failed)));
}

// Each call needs a matching EndCountdown, which sets the time scale back to 1. Without it a
// paused game would stay frozen under the panel.
void AdsController::BeginCountdown() {
  show(_LoadingAdStuff._Timer_Panel, true);
  show(_LoadingAdStuff._BackGround, _LoadingAdStuff.ShowBackground);
  time().set_scale(_LoadingAdStuff.PauseTimeScale ? 0.0f : 1.0f);
}

// Writes whole seconds without decimals, so 3.0 appears as "3". The display is optional.
void AdsController::ShowCountdown(double seconds) {
  if (engine::UiText* display = _LoadingAdStuff._CountdownDisplay.get()) display->text = fmt::format("{:.0f}", seconds);
}

void AdsController::EndCountdown() {
  ShowCountdown(0.0);
  show(_LoadingAdStuff._Timer_Panel, false);
  time().set_scale(1.0f);
}

engine::Sequence AdsController::Countdown_Admob(int index) {
  BeginCountdown();
  // Loads only into an empty slot; asking again over an ad already there would make the manager
  // give it up.
  if (AdmobManager* manager = _admobManager.get(); manager && !Holds(manager->_interstitialAd, index, false))
    manager->RequestAndLoadInterstitialAd(index);
  // A time of 3 shows 3, 2 and 1 and ends after three waits. With ShowWhenLoaded, an ad found
  // after the first wait sets t to 0 and ends it there. The slot is first looked at after a wait,
  // so even an ad already loaded costs one second. A time of zero or less skips the loop.
  double t = _LoadingAdStuff._CountdownTime;
  while (t > 0.0) {
    ShowCountdown(t);
    // Real time: the game's time is frozen meanwhile.
    co_await engine::wait_real_seconds(1.0);
    // The manager is fetched anew after every wait, since it may have gone while the sequence was
    // suspended.
    AdmobManager* manager = _admobManager.get();
    const bool loaded = manager && Holds(manager->_interstitialAd, index, false);
    t = _LoadingAdStuff.ShowWhenLoaded && loaded ? 0.0 : t - 1.0;
  }
  // Time runs again and the panel is gone before the ad is requested.
  EndCountdown();
  // The loop asks only whether an ad is present, but showing needs one that is ready. If it is
  // not, nothing is shown and the sequence simply ends.
  if (AdmobManager* manager = _admobManager.get(); manager && Holds(manager->_interstitialAd, index, true))
    manager->ShowInterstitialAd(index);
}

// The callbacks are taken by value because they must live in the sequence across its waits, after
// the caller has returned.
engine::Sequence AdsController::Countdown_Admob(int index, Action _reward, Action _failed) {
  BeginCountdown();
  if (AdmobManager* manager = _admobManager.get()) {
    // At most one load is started: the rewarded slot comes first, and the rewarded interstitial is
    // requested only when a rewarded ad is already held.
    if (!Holds(manager->_rewardedAd, index, false)) {
      manager->RequestAndLoadRewardedAd(index);
    } else if (!Holds(manager->_rewardedInterstitialAd, index, false)) {
      manager->RequestAndLoadRewarded_InterstitalAd(index);
    }
  }
  double t = _LoadingAdStuff._CountdownTime;
  while (t > 0.0) {
    ShowCountdown(t);
    co_await engine::wait_real_seconds(1.0);
    AdmobManager* manager = _admobManager.get();
    // Either format ends the wait early, because ShowRewardedAd_Admob can show either one.
    const bool loaded =
        manager && (Holds(manager->_rewardedAd, index, false) || Holds(manager->_rewardedInterstitialAd, index, false));
    t = _LoadingAdStuff.ShowWhenLoaded && loaded ? 0.0 : t - 1.0;
  }
  EndCountdown();
  ShowRewardedAd_Admob(index, std::move(_reward), std::move(_failed));
}

// --- The second network, absent -----------------------------------------------------------

void AdsController::ShowInterstitialAd_Loading_All() { PrintStatus(kMaxMissing); }
void AdsController::ShowRewardedAd_Loading_All(Action, Action) { PrintStatus(kMaxMissing); }
void AdsController::ShowRewardedInterstitialAd_Loading_All(int, Action, Action) { PrintStatus(kMaxMissing); }
void AdsController::ShowBanner_Max(int) { PrintStatus(kMaxMissing); }
void AdsController::HideBanner_Max(int) { PrintStatus(kMaxMissing); }
void AdsController::DestroyBanner_Max(int) { PrintStatus(kMaxMissing); }
void AdsController::ShowInterstitialAd_Max(int) { PrintStatus(kMaxMissing); }
void AdsController::ShowInterstitialAd_Loading_Max(int) { PrintStatus(kMaxMissing); }
void AdsController::ShowRewardedAd_Max(int, Action, Action) { PrintStatus(kMaxMissing); }
void AdsController::ShowRewardedAd_Loading_Max(int, Action, Action) { PrintStatus(kMaxMissing); }
void AdsController::ShowRewardedInterstitialAd_Max(int, Action, Action) { PrintStatus(kMaxMissing); }
void AdsController::HideAllBanners_Max() { PrintStatus(kMaxMissing); }

// --- Test operations ------------------------------------------------------------------------

namespace {

// A test action that reaches the live facade when it runs (the reward may
// come after the facade that asked for it has gone).
AdsController::Action test_action(void (AdsController::*operation)()) {
  // Only the method pointer is captured, never a facade. If no instance is alive when the action
  // runs, it does nothing.
  return [operation] {
    if (AdsController* facade = AdsController::Instance.get()) (facade->*operation)();
  };
}

}  // namespace

// The test rewards are visible only as log lines, and so only with DebugMode on.
void AdsController::Test_Reward() { PrintStatus("Reward Given"); }
void AdsController::Test_Reward_Max() { PrintStatus("Reward Given Max"); }
void AdsController::Test_Reward_All() { PrintStatus("Reward Given All"); }
void AdsController::Test_ShowReward_Admob() {
  ShowRewardedAd_Admob(0, test_action(&AdsController::Test_Reward), nullptr);
}
void AdsController::Test_ShowRewardLoading_Admob() {
  ShowRewarded_Loading_Admob(0, test_action(&AdsController::Test_Reward), nullptr);
}
void AdsController::Test_ShowRewardInter_Admob() {
  ShowRewardedInterstitialAd_Admob(0, test_action(&AdsController::Test_Reward), nullptr);
}
void AdsController::Test_ShowReward_Max() { ShowRewardedAd_Max(test_action(&AdsController::Test_Reward_Max)); }
void AdsController::Test_ShowRewardedAd_Loading_Max() {
  ShowRewardedAd_Loading_Max(test_action(&AdsController::Test_Reward_Max), nullptr);
}
void AdsController::Test_ShowRewardedInsterstitialAd_Max() {
  ShowRewardedInterstitialAd_Max(test_action(&AdsController::Test_Reward_Max));
}
// Takes the same path as Test_ShowReward_Admob; only the reward message differs.
void AdsController::Test_ShowReward_All() {
  ShowRewardedAd_Admob(0, test_action(&AdsController::Test_Reward_All), nullptr);
}
void AdsController::Test_ShowRewardedAd_Loading_All() {
  ShowRewardedAd_Loading_All(test_action(&AdsController::Test_Reward_All), nullptr);
}
void AdsController::Test_ShowRewardedInsterstitialAd_All() {
  ShowRewardedInterstitialAd_Admob(0, test_action(&AdsController::Test_Reward_All), nullptr);
}
// The facade that awake kept across loads survives this change of scene.
void AdsController::scenechange() { scene().load(1); }

// The unnamed second argument is ignored: the message goes out at info level whatever the caller
// passes.
void AdsController::PrintStatus(const std::string& _string, bool) {
  if (DebugMode) log().info(_string);
}
