#include "ads/ads_controller.h"

#include "platform/log.h"
#include "platform/store.h"
#include "platform/world.h"

#include <algorithm>

void AdsController::awake() {
  if (!Instance) {
    Instance = this;
    scene().keep_across_loads(object());
  } else {
    // A later scene brought a second facade: the first one stays.
    scene().destroy(object());
  }
  if (world().has_store() && store().has("AdsRemoved")) _adsRemoved = store().get_int("AdsRemoved") == 1;
}

void AdsController::record(std::string operation, int index) {
  requests_.push_back(Request{std::move(operation), index, time().frame(), time().time()});
}

void AdsController::ShowBannerAd_Admob(int index) {
  if (_adsRemoved) return;
  record("ShowBannerAd_Admob", index);
}

void AdsController::HideBannerAd_Admob(int index) {
  if (_adsRemoved) return;
  record("HideBannerAd_Admob", index);
}

void AdsController::ShowInterstitialAd_Admob() {
  if (_adsRemoved) return;
  record("ShowInterstitialAd_Admob", 0);
}

void AdsController::PrintStatus(const std::string& _string, bool) {
  if (DebugMode) log().info(_string);
}

int AdsController::count(std::string_view operation, int index) const {
  return static_cast<int>(std::count_if(requests_.begin(), requests_.end(), [&](const Request& r) {
    return r.operation == operation && (index < 0 || r.index == index);
  }));
}

bool AdsController::banner_requested(int index) const {
  for (auto it = requests_.rbegin(); it != requests_.rend(); ++it) {
    if (it->index != index) continue;
    if (it->operation == "ShowBannerAd_Admob") return true;
    if (it->operation == "HideBannerAd_Admob") return false;
  }
  return false;
}
