// App-open ads: at most one held ad for the single app-open unit, shown when
// the player brings the game back to the front (and, when configured, once
// right after start-up), and only within TIMEOUT of its loading. The first
// load comes from the SDK's initialisation, later ones after each show and
// from show requests that find no usable ad, expired or not yet loaded.
#include "ads/admob_manager.h"

#include "ads/ads_controller.h"
#include "platform/device.h"
#include "platform/world.h"

namespace {

// The facade's black backdrop covers the game while the ad comes up.
void show_backdrop() {
  if (AdsController* facade = AdsController::Instance.get()) {
    if (engine::Object* backdrop = facade->BlackBackgroundImage.get()) backdrop->set_active(true);
  }
}

}  // namespace

void AdmobManager::LoadAppOpenAd() {
  PrintStatus("Loading app open ad.");
  if (lowRam) {
    PrintStatus("LowRAM");
    return;
  }
  if (!CanShowAppOpen) {
    PrintStatus("CanShowAppOpen =false");
    return;
  }
  engine::MobileAds* ads = sdk();
  if (!ads) return;
  // The held ad is kept and a load already under way goes on: whichever
  // completes replaces what is held.
  const engine::Ref<AdmobManager> self(this);
  ads->load_app_open(_AppOpenAdId, engine::AdRequest{},
                     [self](std::unique_ptr<engine::AppOpenAd> ad, std::optional<engine::AdError> error) {
    AdmobManager* m = self.get();
    if (!m) return;
    if (error) {
      m->PrintStatus("App open ad failed to load an ad with error : " + error->text());
      return;
    }
    if (!ad) {
      m->PrintStatus("Unexpected error: App open ad load event fired with  null ad and null error.");
      return;
    }
    m->PrintStatus("App open ad loaded ");
    m->retire(m->_appOpenAd);
    m->_appOpenAd = std::move(ad);
    m->_expireTime = m->device().now() + m->TIMEOUT;
    m->RegisterEventHandlers(*m->_appOpenAd);
    if (m->CanShowAppOpenAtStartup) {
      m->ShowAppOpenAdIfAvailable();
      m->CanShowAppOpenAtStartup = false;
    }
  });
}

void AdmobManager::ShowAppOpenAdIfAvailable() {
  const auto now = device().now();
  if (lowRam) {
    PrintStatus("LowRAM");
    return;
  }
  if (!CanShowAppOpen) {
    PrintStatus("CanShowAppOpen =false");
    return;
  }
  if (AnyFullScreenAdShowing()) {
    PrintStatus("AnyFullScreenAdShowing == true");
    return;
  }
  if (now > _expireTime) {
    // Expired, or none has loaded yet: nothing is shown this time, and a
    // fresh ad is asked for, so that the next return to the game has one.
    // (Left at that, the first expiry would end app-open ads for the run:
    // only a close asks for the next one.)
    DestroyAppOpenAd();
    PrintStatus("DateTime.Now > _expireTime ");
    LoadAppOpenAd();
    return;
  }
  if (_appOpenAd && _appOpenAd->can_show() && now < _expireTime) {
    show_backdrop();
    isShowingAppopen = true;
    raise(FullScreenAd_Shown);
    start_sequence("AppOpenAdShow_Co", AppOpenAdShow_Co());
    PrintStatus("Showing app open ad.");
    return;
  }
  isShowingAppopen = false;
  LoadAppOpenAd();
  PrintStatus("App open ad is not ready yet.");
}

engine::Sequence AdmobManager::AppOpenAdShow_Co() {
  // The backdrop is up first, so the game never flashes between the two.
  co_await engine::wait_real_seconds(0.3);
  if (_appOpenAd) _appOpenAd->show();
}

void AdmobManager::DestroyAppOpenAd() {
  if (lowRam) {
    PrintStatus("LowRAM");
    return;
  }
  if (!_appOpenAd) return;
  PrintStatus("Destroying app open ad.");
  retire(_appOpenAd);
}

void AdmobManager::OnAppStateChanged(engine::AppState state) {
  if (lowRam) {
    PrintStatus("LowRAM");
    return;
  }
  PrintStatus(std::string("App State changed to : ") + engine::app_state_name(state));
  if (state == engine::AppState::foreground) ShowAppOpenAdIfAvailable();
}

void AdmobManager::RegisterEventHandlers(engine::AppOpenAd& ad) {
  const engine::Ref<AdmobManager> self(this);
  ad.events.on_paid = [self](const engine::AdValue& value) {
    if (AdmobManager* m = self.get()) m->ReportRevenue(Format::app_open, m->_AppOpenAdId, value);
  };
  ad.events.on_impression = [self] {
    if (AdmobManager* m = self.get()) m->PrintStatus("App open ad recorded an impression.");
  };
  ad.events.on_clicked = [self] {
    if (AdmobManager* m = self.get()) m->PrintStatus("App open ad was clicked.");
  };
  ad.events.on_opened = [self] {
    AdmobManager* m = self.get();
    if (!m) return;
    m->isShowingAppopen = true;
    show_backdrop();
    m->PrintStatus("App open ad full screen content opened.");
  };
  ad.events.on_closed = [self] {
    AdmobManager* m = self.get();
    if (!m) return;
    m->isShowingAppopen = false;
    raise(m->FullScreenAd_Closed);
    m->LoadAppOpenAd();
    m->PrintStatus("App open ad full screen content closed.");
  };
  ad.on_failed_to_open = [self](const engine::AdError* failure) {
    AdmobManager* m = self.get();
    if (!m) return;
    m->isShowingAppopen = false;
    raise(m->FullScreenAd_Closed);
    m->LoadAppOpenAd();
    m->PrintStatus("App open ad failed to open full screen content with error : " +
                   (failure ? failure->text() : std::string()));
  };
}
