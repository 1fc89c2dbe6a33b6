// The game manager's creation and start-up, and the helpers its parts share.
#include "game_flow/menu_manager.h"

#include "ads/ads_controller.h"
#include "analytics/firebase_analytics_handler.h"
#include "game_flow/progress.h"
#include "platform/device.h"
#include "platform/store.h"

// Publishes the manager through Instance, prepares the opening state of the scene and provides
// small helpers for the mode, the panels and the sequences. Start-up seeds the unlock keys and
// copies the bike template into the field the loader spawns from. The mode flags are static, so
// mode() still gives the last choice after the scene reloads.
void MenuManager::awake() { Instance = this; }

void MenuManager::start() {
  time().set_scale(1.0f);
  progress::seed_unlock_keys(store());
  start_named("FadeMusic", FadeMusic(true));
  _MotorCyclePrefab = _MotoPrefab;
  show_ghost_setting();
  if (AdsController* ads = AdsController::Instance.get()) {
    ads->ShowBannerAd_Admob(0);
    ads->ShowBannerAd_Admob(1);
  }
  if (device().network() != engine::NetworkReachability::not_reachable) {
    if (FirebaseAnalyticsHandler* analytics = FirebaseAnalyticsHandler::Instance.get()) {
      analytics->LogFirebaseEvent("MainMenu");
    }
  }
}

modes::Mode MenuManager::mode() {
  if (m1) return modes::Mode::one;
  if (m2) return modes::Mode::two;
  if (m3) return modes::Mode::three;
  return modes::Mode::none;
}

void MenuManager::select_mode(modes::Mode mode) {
  // At most one flag ends up true, so the order of the tests in mode() matters only if flags are
  // set elsewhere.
  m1 = mode == modes::Mode::one;
  m2 = mode == modes::Mode::two;
  m3 = mode == modes::Mode::three;
}

engine::Object* MenuManager::panel(screens::Screen screen) const {
  engine::Object* root = canvas.get();
  return root ? root->child(screens::index(screen)) : nullptr;
}

void MenuManager::start_named(std::string_view name, engine::Sequence sequence) {
  start_sequence(name, std::move(sequence));
}
