#include "ads/testingads.h"

#include "ads/ads_controller.h"
#include "platform/log.h"

namespace {

AdsController* facade() { return AdsController::Instance.get(); }

}  // namespace

void Testingads::ShowBanner(int index) {
  if (AdsController* f = facade()) f->ShowBannerAd_Admob(index);
}

void Testingads::HideBanner(int index) {
  if (AdsController* f = facade()) f->HideBannerAd_Admob(index);
}

void Testingads::DestroyBanner(int index) {
  if (AdsController* f = facade()) f->DestroyBanner_Admob(index);
}

void Testingads::ShowInterStitial() {
  if (AdsController* f = facade()) f->ShowInterstitialAd_Max();
}

void Testingads::ShowRewarded() {
  AdsController* f = facade();
  if (!f) return;
  // The reward comes while the ad is up, or never; the screen may be gone
  // by then, and with it the one to say so.
  const engine::Ref<Testingads> self(this);
  f->ShowRewardedAd_Admob([self] {
    if (Testingads* t = self.get()) t->REWARD();
  });
}

void Testingads::REWARD() { log().info("REWARDED"); }
