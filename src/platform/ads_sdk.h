// The mobile-ads SDK, as the game's ad manager sees it: initialisation, the
// request configuration, the app-state notification, banner views and the
// four full-screen formats (interstitial, rewarded, rewarded interstitial,
// app open) with their events.
//
// On a phone this would sit on the ad network's own SDK; on the desktop it
// is our simulated network (platform/sim_ads/), installed into the world's
// service registry as `engine::MobileAds`. Headless runs use the same network
// without drawing.
//
// Threads and timing: the network loads and shows ads in its own time. Every
// completion and event reaches the game on the main thread, at the start of
// a frame (frame step 1), once `raise_ad_events_on_main_thread(true)` was
// asked for; a completion never runs inside the call that set it up.
//
// Ownership: a load completion hands its ad over to the caller (a
// unique_ptr); the caller owns it and ends it with `destroy()` (or by
// dropping it, which destroys it). An ad's events are plain callback fields
// that the owner sets after the load; the network never calls them after the
// ad was destroyed. Completions and event callbacks are owned by the ad or
// the network that holds them; a callback that captures a component should
// capture a `Ref` to it.
#pragma once

#include "platform/signal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

/// What the network says when a load or a show fails.
struct AdError {
  int code = 0;         ///< the network's error code (see AdErrorCode)
  std::string message;  ///< one sentence, e.g. "No fill."
  std::string domain;   ///< who raised it, e.g. "com.google.android.gms.ads"
  /// The whole error in one line: code, message and domain.
  std::string text() const;
};

/// The error codes. Load errors are numbered as the network's documentation
/// numbers them (0 to 3); the network numbers its show errors in a list of
/// their own, which would clash with those, so here they follow on from 4.
enum class AdErrorCode : int {
  internal_error = 0,   ///< also a show that failed for no reason given
  invalid_request = 1,  ///< a malformed unit ID, or one for another format
  network_error = 2,
  no_fill = 3,             ///< no ad to serve (also: no consent to ask for one yet)
  ad_reused = 4,           ///< a full-screen ad shown a second time
  not_ready = 5,           ///< show asked of an ad that cannot be shown (expired, destroyed)
  app_not_foreground = 6,  ///< show asked while the game is in the background
};

/// What an ad earned, as its paid event reports it.
struct AdValue {
  enum class Precision { unknown = 0, estimated = 1, publisher_provided = 2, precise = 3 };
  std::int64_t micros = 0;    ///< value in millionths of the currency unit
  std::string currency_code;  ///< ISO 4217, e.g. "USD"
  Precision precision = Precision::unknown;
};

/// A reward a rewarded format grants when it is watched to the end.
struct AdReward {
  std::string type;  ///< e.g. "coins"
  double amount = 0.0;
};

/// One ad request. `extras` are the network's text extras (the collapsible
/// banner asks with "collapsible" = "bottom" and "collapsible_request_id").
struct AdRequest {
  std::map<std::string, std::string> extras;
};

/// The global request configuration (the two tags of the privacy rules).
struct AdRequestConfiguration {
  enum class Tag { unspecified, yes, no };
  Tag child_directed_treatment = Tag::unspecified;
  Tag under_age_of_consent = Tag::unspecified;
};

/// The state of initialisation that its completion reports: one line per
/// mediation adapter (the simulated network has one, itself).
struct AdInitializationStatus {
  struct Adapter {
    bool ready = false;
    std::string description;
    double latency_seconds = 0.0;
  };
  std::map<std::string, Adapter> adapters;
};

/// Where the app is, as the operating system tells the ad SDK.
enum class AppState { background = 0, foreground = 1 };

/// "Background" or "Foreground".
const char* app_state_name(AppState state);

/// A banner's place on the screen. Values as the SDK numbers them.
enum class BannerPosition : int {
  top = 0,
  bottom = 1,
  top_left = 2,
  top_right = 3,
  bottom_left = 4,
  bottom_right = 5,
  center = 6,
};

/// A banner's size in density-independent pixels. An anchored adaptive
/// banner has the width given (or the screen's, for `full_width`) and a
/// height that the network picks for it.
struct BannerSize {
  int width = 320;  ///< dp
  int height = 50;  ///< dp; 0 for adaptive sizes until loaded
  bool adaptive = false;
  bool full_width = false;  ///< adaptive: as wide as the screen
  static BannerSize banner() { return {320, 50}; }
  static BannerSize medium_rectangle() { return {300, 250}; }
  static BannerSize full_banner() { return {468, 60}; }
  static BannerSize leaderboard() { return {728, 90}; }
  /// Anchored adaptive banner for the current orientation, `width` dp wide.
  static BannerSize anchored_adaptive(int width) { return {width, 0, true, false}; }
  /// Anchored adaptive banner for the current orientation, as wide as the screen.
  static BannerSize anchored_adaptive_full_width() { return {0, 0, true, true}; }
};

/// Events every ad can raise. Unset callbacks are skipped.
struct AdEvents {
  std::function<void(const AdValue&)> on_paid;  ///< the ad earned money
  std::function<void()> on_impression;          ///< an impression was recorded
  std::function<void()> on_clicked;             ///< the player clicked it
  std::function<void()> on_opened;              ///< full-screen content opened
  std::function<void()> on_closed;              ///< full-screen content closed
};

/// A banner view: created for a unit, size and position; on screen once it
/// has loaded an ad (unless hidden); hidden and shown again at will.
class BannerView {
 public:
  virtual ~BannerView() = default;
  AdEvents events;                                     ///< opened/closed: the banner's own full-screen page
  std::function<void()> on_loaded;                     ///< an ad arrived (and shows, unless hidden)
  std::function<void(const AdError&)> on_load_failed;  ///< no ad came

  /// Asks for an ad; a view that already holds one replaces it.
  virtual void load(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  /// Removes the view from the screen and stops its events. Idempotent.
  virtual void destroy() = 0;
  /// The size it is drawn at, in dp (adaptive sizes known once loaded).
  virtual BannerSize size() const = 0;

  /// The owner's slot for this view (the ad manager sets its banner table's
  /// index right after creating it), or -1. The SDK does nothing with it;
  /// the desktop network reports it back, so that a test script can ask
  /// about "banner 1" as the game numbers its banners.
  int slot = -1;
};

/// What all full-screen formats share: ask whether it can be shown, destroy
/// it, and the events of its full-screen content.
class FullScreenAd {
 public:
  virtual ~FullScreenAd() = default;
  AdEvents events;
  /// The content failed to open; the error may be absent.
  std::function<void(const AdError*)> on_failed_to_open;

  /// True while the ad is loaded, not yet shown, not expired, not destroyed.
  virtual bool can_show() const = 0;
  /// Ends the ad: it can no longer be shown and raises no more events.
  virtual void destroy() = 0;
  /// The unit ID it was loaded for.
  virtual const std::string& unit_id() const = 0;
};

/// An interstitial: shown once, closed by the player.
class InterstitialAd : public FullScreenAd {
 public:
  virtual void show() = 0;
};

/// A rewarded ad or a rewarded interstitial: `on_reward` runs when the player
/// has earned the reward (between opened and closed), and never if the ad is
/// closed early.
class RewardedAd : public FullScreenAd {
 public:
  virtual void show(std::function<void(const AdReward&)> on_reward) = 0;
};
class RewardedInterstitialAd : public FullScreenAd {
 public:
  virtual void show(std::function<void(const AdReward&)> on_reward) = 0;
};

/// An app-open ad: shown when the player returns to the game.
class AppOpenAd : public FullScreenAd {
 public:
  virtual void show() = 0;
};

/// A load completion: the ad, or the error, or (rarely, and the caller must
/// cope) neither.
template <class Ad>
using AdLoadCompletion = std::function<void(std::unique_ptr<Ad> ad, std::optional<AdError> error)>;

/// The SDK's entry point, one per world (`world.find<MobileAds>()`).
class MobileAds {
 public:
  virtual ~MobileAds() = default;

  /// On iOS the app pauses while a full-screen ad is in front. The desktop's
  /// network honours it too: the world's game time is held while one is up.
  virtual void set_ios_app_pause_on_background(bool pause) = 0;
  /// Completions and events are raised on the main thread (frame step 1).
  virtual void raise_ad_events_on_main_thread(bool on_main_thread) = 0;
  /// The global request configuration, for every later request.
  virtual void set_request_configuration(const AdRequestConfiguration& configuration) = 0;
  /// Starts the SDK; `completion` gets the status, or nullptr when it failed.
  virtual void initialize(std::function<void(const AdInitializationStatus*)> completion) = 0;

  /// Raised when the game goes to the background or comes back (the
  /// window's focus and minimise events on the desktop).
  Signal<AppState> app_state_changed;

  /// A new banner view for `unit_id`; nothing is loaded or shown yet.
  virtual std::unique_ptr<BannerView> create_banner(const std::string& unit_id, BannerSize size,
                                                    BannerPosition position) = 0;
  virtual void load_interstitial(const std::string& unit_id, const AdRequest& request,
                                 AdLoadCompletion<InterstitialAd> completion) = 0;
  virtual void load_rewarded(const std::string& unit_id, const AdRequest& request,
                             AdLoadCompletion<RewardedAd> completion) = 0;
  virtual void load_rewarded_interstitial(const std::string& unit_id, const AdRequest& request,
                                          AdLoadCompletion<RewardedInterstitialAd> completion) = 0;
  virtual void load_app_open(const std::string& unit_id, const AdRequest& request,
                             AdLoadCompletion<AppOpenAd> completion) = 0;
};

}  // namespace engine
