// What the ads report to analytics: the revenue of every paid event, to
// GameAnalytics as a business event and to Firebase Analytics, and the show
// records of a banner shown again and of a rewarded interstitial.
//
// The records are built so that both services accept them. Unit IDs hold a
// "/", which GameAnalytics refuses in a business event's item ID, so the
// item ID carries the unit ID with "_" in its place (unit IDs have no "_",
// so nothing is lost). Firebase Analytics refuses event names with blanks,
// "." or "=", so revenue goes out as the service's own "ad_impression"
// event with its documented parameters, and a show as an "ad_show" event
// with the same names for the platform, the format and the unit.
#include "ads/admob_manager.h"

#include "analytics/firebase_analytics_handler.h"
#include "platform/firebase_analytics.h"
#include "platform/game_analytics.h"
#include "platform/world.h"

#include <array>
#include <cstdint>

namespace {

constexpr std::string_view kPlatform = "AdMob";
// The network that filled the ad: AdMob itself (no mediation here).
constexpr std::string_view kSource = "AdMob Network";

// A business event's item ID: what GameAnalytics allows (letters, digits,
// white space and -_.()!?), anything else as "_".
std::string item_id(std::string_view unit_id) {
  std::string id(unit_id);
  for (char& c : id) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                         c == '\t' || c == '\n' || c == '\r' ||
                         std::string_view("-_.()!?").find(c) != std::string_view::npos;
    if (!allowed) c = '_';
  }
  return id;
}

void log_firebase(std::string_view event, std::span<const engine::EventParameter> parameters) {
  if (FirebaseAnalyticsHandler* handler = FirebaseAnalyticsHandler::Instance.get())
    handler->LogFirebaseEvent(event, parameters);
}

}  // namespace

void AdmobManager::ReportRevenue(Format format, const std::string& unit_id, const engine::AdValue& value) {
  struct Row {
    std::string_view item_type;  // GameAnalytics
    std::string_view ad_format;  // Firebase Analytics
  };
  static constexpr std::array<Row, 5> kRows{{
      {"Banner", "Banner"},
      {"InterStitial ad id", "Interstitial"},
      {"Rewarded", "Rewarded"},
      {"RewardedInterstital ", "Rewarded Interstitial"},
      {"AppOpen ", "App Open"},
  }};
  const Row& row = kRows[static_cast<std::size_t>(format)];
  // The amount keeps the lower 32 bits of the micros, as a signed number.
  const auto amount = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value.micros)));

  if (auto* ga = world().find<engine::GameAnalytics>())
    ga->add_business_event(value.currency_code, amount, row.item_type, item_id(unit_id), "");

  const std::array<engine::EventParameter, 6> parameters{{
      {"ad_platform", std::string(kPlatform)},
      {"ad_source", std::string(kSource)},
      {"ad_format", std::string(row.ad_format)},
      {"ad_unit_name", unit_id},
      {"currency", value.currency_code},
      {"value", static_cast<double>(value.micros) / 1e6},
  }};
  log_firebase("ad_impression", parameters);
}

void AdmobManager::ReportBannerShow(const std::string& unit_id) {
  if (auto* ga = world().find<engine::GameAnalytics>())
    ga->add_ad_event(engine::AdAction::show, engine::AdType::banner, "ADMOB", " _BannerAdId " + unit_id);
  const std::array<engine::EventParameter, 3> parameters{{
      {"ad_platform", std::string(kPlatform)},
      {"ad_format", std::string("Banner")},
      {"ad_unit_name", unit_id},
  }};
  log_firebase("ad_show", parameters);
}

void AdmobManager::ReportRewardedInterstitialShow(const std::string& unit_id) {
  if (auto* ga = world().find<engine::GameAnalytics>())
    ga->add_ad_event(engine::AdAction::show, engine::AdType::rewarded_video, "ADMOB",
                     " RewardedInterstitialAdId " + unit_id);
  const std::array<engine::EventParameter, 3> parameters{{
      {"ad_platform", std::string(kPlatform)},
      {"ad_format", std::string("Rewarded Interstitial")},
      {"ad_unit_name", unit_id},
  }};
  log_firebase("ad_show", parameters);
}
