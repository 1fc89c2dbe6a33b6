// The desktop GameAnalytics: validates every event as the real SDK does and
// records the accepted ones into the analytics record (service
// "gameanalytics": "business" and "ads" events, their fields as parameters).
//
// What the real SDK refuses is dropped with its warning line, which starts
// "Validation fail - " and names the field, and is written to the refusals
// table with that text. Events before initialize() are dropped with a
// warning too. Each initialisation starts a session; session numbers count
// up across runs.
#pragma once

#include "platform/game_analytics.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class AnalyticsRecord;
class Log;

/// How the local GameAnalytics behaves where the real one depends on the
/// device.
struct LocalGameAnalyticsSettings {
  /// The answer every tracking-permission request gets (no prompt here).
  TrackingAuthorization tracking_answer = TrackingAuthorization::authorized;
};

class LocalGameAnalytics final : public GameAnalytics {
 public:
  using Settings = LocalGameAnalyticsSettings;
  static constexpr std::string_view kService = "gameanalytics";

  /// `record` is shared with the other local service; `log` must outlive
  /// the service. `clock` gives the world's real time in seconds.
  LocalGameAnalytics(std::shared_ptr<AnalyticsRecord> record, Log& log, std::function<double()> clock,
                     Settings settings = {});

  void initialize() override;
  bool is_initialized() const override { return initialized_; }
  void request_tracking_authorization(TrackingPermissionListener& listener) override;
  void add_business_event(std::string_view currency, std::int32_t amount, std::string_view item_type,
                          std::string_view item_id, std::string_view cart_type) override;
  void add_ad_event(AdAction action, AdType type, std::string_view sdk_name, std::string_view placement) override;

  /// The current session number; 0 before initialize().
  std::int64_t session() const { return session_; }
  /// Number of tracking-permission requests answered.
  int tracking_requests() const { return tracking_requests_; }

  /// The warning the SDK gives for a business event, or nothing if it is
  /// valid.
  static std::optional<std::string> business_event_fault(std::string_view currency, std::int32_t amount,
                                                         std::string_view item_type, std::string_view item_id,
                                                         std::string_view cart_type);
  /// The warning the SDK gives for an ad event, or nothing if it is valid.
  static std::optional<std::string> ad_event_fault(AdAction action, AdType type, std::string_view sdk_name,
                                                   std::string_view placement);

 private:
  bool ready(std::string_view event_kind, std::string_view name);
  void refuse(std::string_view name, std::string_view reason);

  std::shared_ptr<AnalyticsRecord> record_;
  Log& log_;
  std::function<double()> clock_;
  Settings settings_;
  bool initialized_ = false;
  std::int64_t session_ = 0;
  int tracking_requests_ = 0;
};

}  // namespace engine
