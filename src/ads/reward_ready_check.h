// RewardReadyCheck: keeps a reward button ("watch an ad for a reward") off
// until a rewarded ad is there to watch. At its first frame it makes the
// button non-interactable and looks at slot 0 of the ad manager's rewarded
// ads (through AdsController::Instance): a loaded ad there makes the button
// interactable. While none is there it looks again every RecheckTime seconds
// of real time (a RecheckTime of 0 or less: it looks once only). Once on,
// the button stays on: this component never turns it off again, even after
// the ad was shown and its slot is loading the next one.
#pragma once

#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/ui.h"

class RewardReadyCheck : public engine::Component {
 public:
  engine::Ref<engine::UiButton> RewardedBtn;  ///< the button on its own object (set at creation)
  float RecheckTime = 2.0f;                   ///< real seconds between looks while no ad is there; <= 0: one look

  /// RewardedBtn = the button of its own object.
  void awake() override;
  /// The button off, then CheckIfRewardReady.
  void start() override;

  /// Turns the button on once slot 0 of the rewarded ads holds a loaded ad.
  engine::Sequence CheckIfRewardReady();

 private:
  /// Slot 0 of the rewarded ads of the facade's manager holds an ad.
  static bool RewardedAdLoaded();
};
