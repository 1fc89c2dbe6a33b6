// A headless world with the simulated ad network and consent already given,
// and helpers that load ads and record what the game would hear.
#pragma once

#include "platform/sim_ads/sim_ads.h"
#include "platform/sim_ads/sim_consent.h"
#include "support/headless_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ads_testing {

using engine::AdError;
using engine::AdFormat;
using engine::SimAds;
using engine::SimAdsSettings;

/// Loads that take a fixed half second, so tests can count frames.
inline SimAdsSettings fixed_latency(double seconds = 0.5) {
  SimAdsSettings s;
  s.latency_min = s.latency_max = seconds;
  return s;
}

inline engine::HeadlessBackendOptions backends(SimAdsSettings ads, std::optional<engine::ConsentAnswer> consent) {
  engine::HeadlessBackendOptions b;
  b.ads = ads;
  b.consent = consent.value_or(engine::ConsentAnswer::accept);
  return b;
}

/// What one load completion brought.
template <class Ad>
struct Loaded {
  bool done = false;
  int calls = 0;
  std::unique_ptr<Ad> ad;
  std::optional<AdError> error;
};

class AdWorld {
 public:
  explicit AdWorld(SimAdsSettings settings = fixed_latency(), bool consent_given = true,
                   engine::WorldConfig config = {})
      : hw(std::move(config), backends(settings, engine::ConsentAnswer::accept)) {
    ads.raise_ad_events_on_main_thread(true);
    if (consent_given) give_consent();
  }

  void give_consent() {
    bool done = false;
    consent.gather([&done](std::optional<std::string>) { done = true; });
    until([&] { return done; });
  }

  /// Runs frames until `done` holds, at most `seconds` of real time.
  bool until(const std::function<bool()>& done, double seconds = 30.0) {
    const double end = world.time().real_time() + seconds;
    while (!done() && world.time().real_time() < end) world.run_frame();
    return done();
  }
  void seconds(double s) {
    const double end = world.time().real_time() + s - 1e-9;
    while (world.time().real_time() < end) world.run_frame();
  }

  template <class Ad, class LoadFn>
  std::shared_ptr<Loaded<Ad>> load(LoadFn fn, const std::string& unit) {
    auto out = std::make_shared<Loaded<Ad>>();
    (ads.*fn)(unit, engine::AdRequest{}, [out](std::unique_ptr<Ad> ad, std::optional<AdError> error) {
      out->done = true;
      ++out->calls;
      out->ad = std::move(ad);
      out->error = std::move(error);
    });
    return out;
  }
  std::shared_ptr<Loaded<engine::InterstitialAd>> interstitial(
      const std::string& unit = engine::test_unit_id(AdFormat::interstitial)) {
    return load<engine::InterstitialAd>(&SimAds::load_interstitial, unit);
  }
  /// Loads an ad and waits for it; fails the test if none came.
  template <class Ad, class LoadFn>
  std::unique_ptr<Ad> loaded(LoadFn fn, AdFormat format) {
    auto l = load<Ad>(fn, engine::test_unit_id(format));
    EXPECT_TRUE(until([&] { return l->done; }));
    EXPECT_TRUE(l->ad) << (l->error ? l->error->text() : "neither ad nor error");
    return std::move(l->ad);
  }

  /// Wires every event of `events` into `log` as its name.
  static void record(engine::AdEvents& events, std::vector<std::string>& log) {
    events.on_opened = [&log] { log.push_back("opened"); };
    events.on_impression = [&log] { log.push_back("impression"); };
    events.on_paid = [&log](const engine::AdValue& v) {
      log.push_back(v.currency_code == "USD" && v.micros > 0 ? "paid" : "paid?");
    };
    events.on_clicked = [&log] { log.push_back("clicked"); };
    events.on_closed = [&log] { log.push_back("closed"); };
  }

  testing_support::HeadlessWorld hw;
  engine::World& world = hw.world();
  SimAds& ads = *world.find<SimAds>();
  engine::SimConsent& consent = *world.find<engine::SimConsent>();
};

}  // namespace ads_testing
