// The ad objects of the first scene in a headless world, over the recording
// ad network and consent service of support/fake_ads.h, with the
// advertising log on. Nothing completes until the test says so. With the
// analytics objects too (with_analytics()), what the ads report is read back
// from the local services' record.
#pragma once

#include "ads/admob_manager.h"
#include "ads/ads_controller.h"
#include "content/ad_objects.h"
#include "content/analytics_objects.h"
#include "platform/local_analytics/analytics_record.h"
#include "platform/local_analytics/local_firebase_analytics.h"
#include "support/fake_ads.h"
#include "support/headless_world.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct AdsWorld {
  AdsWorld() : services(install_fake_ads(hw.world())) {
    AdmobManager::_isInitialized.reset();  // one per program: this test's world is a new program
  }

  /// Builds the facade and its manager as the first scene does; `configure`
  /// may change the manager's settings before its start-up, which runs in
  /// the one frame that follows.
  void build(const std::function<void(AdmobManager&)>& configure = {}) {
    content::add_ad_objects(world().scene(), {.debug_mode = true});
    if (configure) configure(manager());
    hw.frames(1);
  }
  /// build(), then consent and initialisation complete (the first
  /// interstitial load is then asked for).
  void build_and_initialise(const std::function<void(AdmobManager&)>& configure = {}) {
    build(configure);
    consent().answer();
    ads().initialized();
  }

  /// The analytics start-up objects of the first scene, before build(): the
  /// services initialise within its first frames.
  void with_analytics() { content::add_analytics_objects(world().scene()); }
  /// The local services' record (both write into one).
  engine::AnalyticsRecord& record() {
    return dynamic_cast<engine::LocalFirebaseAnalytics&>(*world().find<engine::FirebaseAnalytics>()).record();
  }
  /// The accepted events of `service` ("firebase", "gameanalytics") named `name`.
  std::vector<engine::RecordedEvent> events(std::string_view service, std::string_view name) {
    std::vector<engine::RecordedEvent> out;
    for (engine::RecordedEvent& e : record().events(service)) {
      if (e.name == name) out.push_back(std::move(e));
    }
    return out;
  }
  /// The reasons of every refused record, to show in a failure.
  std::string refusals() {
    std::string out;
    for (const engine::RecordedRefusal& r : record().refusals())
      out += r.service + " " + r.name + ": " + r.reason + "\n";
    return out;
  }

  engine::World& world() { return hw.world(); }
  FakeMobileAds& ads() { return services.ads; }
  FakeConsent& consent() { return services.consent; }
  AdsController& facade() { return *AdsController::Instance; }
  AdmobManager& manager() { return *facade()._admobManager; }

  /// Log lines written from `mark` (a count of lines) on.
  std::vector<std::string> lines_since(std::size_t mark) {
    std::vector<std::string> out;
    const auto& lines = world().log().lines();
    for (std::size_t i = mark; i < lines.size(); ++i) out.push_back(lines[i].text);
    return out;
  }
  std::size_t mark() { return world().log().lines().size(); }
  bool logged(std::string_view text) { return world().log().contains(text); }

  /// Runs frames for `seconds` of real time (the clock is virtual: 1/60 s a frame).
  void run_real(double seconds) {
    const double end = world().time().real_time() + seconds - 1e-9;
    while (world().time().real_time() < end) hw.frames(1);
  }

  HeadlessWorld hw;
  FakeAdServices services;
};

struct AdsFixture : testing::Test, AdsWorld {};

}  // namespace testing_support
