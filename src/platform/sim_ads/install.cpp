#include "platform/sim_ads/install.h"

#include "platform/sim_ads/sim_ads.h"
#include "platform/sim_ads/sim_consent.h"
#include "platform/window.h"
#include "platform/world.h"

#include <memory>

namespace engine {
namespace {

// Runs the network and the consent service in the frame. Installed after
// both, so it goes before them when the world ends.
class SimAdsFrames final : public System {
 public:
  SimAdsFrames(SimAds& ads, SimConsent& consent) : ads_(ads), consent_(consent) {}
  void frame_begin() override {
    ads_.frame_begin();
    consent_.frame_begin();
  }
  void frame_end() override {
    consent_.frame_end();
    ads_.frame_end();
  }

 private:
  SimAds& ads_;
  SimConsent& consent_;
};

}  // namespace

void install_sim_ads(World& world, const SimAdsSettings& ads_settings, const ConsentSettings& consent_settings) {
  auto& ads = static_cast<SimAds&>(world.install_service<MobileAds>(std::make_unique<SimAds>(world, ads_settings)));
  world.provide<SimAds>(ads);
  auto& consent =
      static_cast<SimConsent&>(world.install_service<AdConsent>(std::make_unique<SimConsent>(world, consent_settings)));
  world.provide<SimConsent>(consent);
  world.install(std::make_unique<SimAdsFrames>(ads, consent));
  if (Window* window = world.window()) {
    // Looked up at the event: the network may have been replaced (tests).
    window->on_app_event([&world](AppEvent event) {
      if (event == AppEvent::quit) return;
      if (SimAds* sim = world.find<SimAds>())
        sim->set_app_state(event == AppEvent::background ? AppState::background : AppState::foreground);
    });
  }
}

}  // namespace engine
