#include "ads/reward_ready_check.h"

#include "ads/admob_manager.h"
#include "ads/ads_controller.h"

void RewardReadyCheck::awake() { RewardedBtn = object().get_component<engine::UiButton>(); }

void RewardReadyCheck::start() {
  if (engine::UiButton* button = RewardedBtn.get()) button->set_interactable(false);
  start_sequence("CheckIfRewardReady", CheckIfRewardReady());
}

bool RewardReadyCheck::RewardedAdLoaded() {
  const AdsController* facade = AdsController::Instance.get();
  const AdmobManager* manager = facade ? facade->_admobManager.get() : nullptr;
  // A loaded ad object is enough; whether it can still be shown is the
  // rewarded route's question when the button is pressed.
  return manager && !manager->_rewardedAd.empty() && manager->_rewardedAd[0] != nullptr;
}

engine::Sequence RewardReadyCheck::CheckIfRewardReady() {
  // A button that starts before the first rewarded ad has loaded (a screen
  // of the first seconds) would otherwise stay off for its whole life.
  while (true) {
    if (RewardedAdLoaded()) {
      if (engine::UiButton* button = RewardedBtn.get()) button->set_interactable(true);
      co_return;
    }
    if (RecheckTime <= 0.0f) co_return;
    co_await engine::wait_real_seconds(static_cast<double>(RecheckTime));
  }
}
