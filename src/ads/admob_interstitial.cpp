// Interstitials: one slot per unit, preloaded after initialisation, shown on
// request and reloaded as soon as their ad has been shown. A show request
// that finds no ready ad starts a load instead; the ad it brings waits for
// the next request.
#include "ads/admob_manager.h"

#include "platform/game_analytics.h"
#include "platform/world.h"

#include <fmt/format.h>

// Empties the slot at once and fills it when the load completes, so until then ShowInterstitialAd
// finds nothing to show. The slot is emptied even when no SDK is found.
void AdmobManager::RequestAndLoadInterstitialAd(int index) {
  if (lowRam) {
    PrintStatus("LowRAM");
    return;
  }
  if (_InterstitialAdUnit.empty()) return;
  if (!in_bounds(index, InterstitialAdId.size())) {
    PrintStatus(fmt::format("_interstitialAd {} is Out of bound", index));
    return;
  }
  const auto slot = static_cast<std::size_t>(index);
  if (slot < _interstitialAd.size()) retire(_interstitialAd[slot]);
  engine::MobileAds* ads = sdk();
  if (!ads) return;

  const engine::Ref<AdmobManager> self(this);
  ads->load_interstitial(
      InterstitialAdId[slot], engine::AdRequest{},
      [self, index, slot](std::unique_ptr<engine::InterstitialAd> ad, std::optional<engine::AdError> error) {
    AdmobManager* m = self.get();
    if (!m) return;
    // A failed load leaves the slot as it is and is not retried here; the next ShowInterstitialAd
    // that finds no ready ad asks again.
    if (error) {
      m->PrintStatus(fmt::format("Interstitial ad {} failed to load an ad with error : {}", index, error->text()),
                     true);
      return;
    }
    if (!ad) {
      m->PrintStatus(
          fmt::format("Unexpected error: Interstitial ad  {} load event fired with null ad and null error.", index),
          true);
      return;
    }
    if (slot >= m->_interstitialAd.size()) return;
    // Two loads in flight for one slot: the later completion wins.
    m->retire(m->_interstitialAd[slot]);
    // Taken before the move, which leaves `ad` null; the object itself stays where it is, so the
    // reference remains good for attaching handlers.
    engine::InterstitialAd& loaded = *ad;
    m->_interstitialAd[slot] = std::move(ad);

    loaded.events.on_paid = [self, slot](const engine::AdValue& value) {
      AdmobManager* mm = self.get();
      if (mm && slot < mm->InterstitialAdId.size())
        mm->ReportRevenue(Format::interstitial, mm->InterstitialAdId[slot], value);
    };
    loaded.events.on_clicked = [self, index] {
      if (AdmobManager* mm = self.get()) mm->PrintStatus(fmt::format("Interstitial ad {}was clicked.", index));
    };
    // Reports the show to analytics, if that service is installed. FullScreenAd_Shown is left to
    // ShowInterstitialAd, so listeners do not hear it twice.
    loaded.events.on_opened = [self] {
      AdmobManager* mm = self.get();
      if (!mm) return;
      mm->isShowingInterstitial = true;
      if (auto* ga = mm->world().find<engine::GameAnalytics>())
        ga->add_ad_event(engine::AdAction::show, engine::AdType::interstitial, "Admob", "<InterStitial>");
    };
    loaded.events.on_closed = [self, index] {
      AdmobManager* mm = self.get();
      if (!mm) return;
      // Retires the very ad whose handler is running; the retired list keeps it, and with it this
      // closure and its captures, alive until late_update.
      mm->RequestAndLoadInterstitialAd(index);
      mm->PrintStatus(fmt::format("Interstitial ad {} full screen content closed. ", index));
      // Lowered before the notification, so a listener that checks AnyFullScreenAdShowing no
      // longer counts this ad.
      mm->isShowingInterstitial = false;
      raise(mm->FullScreenAd_Closed);
    };
    // Ends like a normal close, because FullScreenAd_Shown has already gone out and the banners
    // hidden on it need FullScreenAd_Closed to return.
    loaded.on_failed_to_open = [self, index](const engine::AdError* failure) {
      AdmobManager* mm = self.get();
      if (!mm) return;
      mm->RequestAndLoadInterstitialAd(index);
      mm->PrintStatus(fmt::format("Interstitial ad {} failed to open full screen content with error : {}", index,
                                  failure ? failure->text() : std::string()),
                      true);
      mm->isShowingInterstitial = false;
      raise(mm->FullScreenAd_Closed);
    };
      });
}

void AdmobManager::ShowInterstitialAd(int index) {
  if (lowRam) {
    PrintStatus("LowRAM");
    return;
  }
  if (_InterstitialAdUnit.empty()) {
    PrintStatus("_InterstitialAdUnit is Null");
    return;
  }
  // One full-screen ad at a time, whatever its format: a request made during a rewarded or
  // app-open ad is dropped, not queued.
  if (AnyFullScreenAdShowing()) {
    PrintStatus("AnyFullScreenAdShowing == true");
    return;
  }
  if (!in_bounds(index, InterstitialAdId.size())) {
    PrintStatus(fmt::format("Interstitial Ad {} is Out of bound", index));
    return;
  }
  const auto slot = static_cast<std::size_t>(index);
  if (slot < _interstitialAd.size() && _interstitialAd[slot] && _interstitialAd[slot]->can_show()) {
    _interstitialAd[slot]->show();
    // Set here without waiting for on_opened, so a further request made in between is refused.
    isShowingInterstitial = true;
    raise(FullScreenAd_Shown);
    return;
  }
  // Also replaces a held ad that can no longer show. FullScreenAd_Shown is not raised on this
  // path, so the banners stay up.
  RequestAndLoadInterstitialAd(index);
  PrintStatus(fmt::format("Interstitial ad {} is not ready yet.", index));
}

// Starts no reload, and does not cancel a load under way, which can still fill the slot
// afterwards.
void AdmobManager::DestroyInterstitialAd(int index) {
  if (lowRam) {
    PrintStatus("LowRAM");
    return;
  }
  if (_InterstitialAdUnit.empty()) {
    PrintStatus("_InterstitialAdUnit is Null");
    return;
  }
  if (!in_bounds(index, _interstitialAd.size())) return;
  retire(_interstitialAd[static_cast<std::size_t>(index)]);
}
