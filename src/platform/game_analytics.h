// GameAnalytics, as the game uses it: one initialisation, the platform's
// tracking-permission request, business events (ad revenue) and ad events.
//
// This is our own interface. On a phone it would sit over the real SDK; on
// desktop the local service (platform/local_analytics/) validates every event
// as the real SDK does (an invalid one is dropped with a "Validation fail - "
// warning naming the field) and records the accepted ones into analytics.db.
//
// Every call is made on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace engine {

/// The user's answer to the platform's app-tracking request.
enum class TrackingAuthorization { not_determined, restricted, denied, authorized };

/// What happened to an ad. `undefined` is never valid; the SDK refuses it.
enum class AdAction { undefined, clicked, show, failed_show, reward_received };

/// The kind of ad. `undefined` is never valid; the SDK refuses it.
enum class AdType { undefined, video, rewarded_video, playable, interstitial, offer_wall, banner };

/// The names the SDK sends ("show", "reward_received", "rewarded_video");
/// "undefined" for undefined or out-of-range values.
std::string_view ad_action_name(AdAction action);
std::string_view ad_type_name(AdType type);
/// "not determined", "restricted", "denied" or "authorized".
std::string_view tracking_authorization_name(TrackingAuthorization answer);

/// Receives the answer to a tracking-permission request.
class TrackingPermissionListener {
 public:
  virtual void on_tracking_permission(TrackingAuthorization answer) = 0;

 protected:
  ~TrackingPermissionListener() = default;
};

class GameAnalytics {
 public:
  virtual ~GameAnalytics() = default;

  /// Starts the SDK and its session. Only the first call counts; a later one
  /// logs "SDK already initialized. Can only be called once".
  virtual void initialize() = 0;
  /// Whether initialize() has run.
  virtual bool is_initialized() const = 0;

  /// Asks the platform for app-tracking permission. There is no prompt on
  /// this platform: `listener` hears the answer before the call returns and
  /// is not kept.
  virtual void request_tracking_authorization(TrackingPermissionListener& listener) = 0;

  /// A purchase or ad revenue: `currency` three capital letters, `amount` in
  /// the currency's smallest unit (never negative), `item_type` and `item_id`
  /// 1 to 64 characters of letters, digits, white space (blank, tab, line
  /// feed, carriage return) and -_.()!? (so no "/"), `cart_type` at most 32
  /// characters. Dropped with a warning before initialize().
  virtual void add_business_event(std::string_view currency, std::int32_t amount, std::string_view item_type,
                                  std::string_view item_id, std::string_view cart_type) = 0;

  /// An ad event: `sdk_name` 1 to 32 characters, `placement` 1 to 64. Dropped
  /// with a warning before initialize().
  virtual void add_ad_event(AdAction action, AdType type, std::string_view sdk_name, std::string_view placement) = 0;
};

}  // namespace engine
