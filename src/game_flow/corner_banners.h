// The banners in the two top corners (ad slots 1 and 2) come with the menus,
// the load screen and the end screens and go for a ride, which keeps only the
// bottom one (slot 0). One place says which slots those are.
#pragma once

#include "ads/ads_controller.h"

namespace corner_banners {

/// Shows (`on`) or hides both corner banners, top left first; nothing when
/// there is no ad facade.
inline void show(bool on) {
  AdsController* ads = AdsController::Instance.get();
  if (!ads) return;
  for (int slot : {1, 2}) {
    if (on) {
      ads->ShowBannerAd_Admob(slot);
    } else {
      ads->HideBannerAd_Admob(slot);
    }
  }
}

}  // namespace corner_banners
