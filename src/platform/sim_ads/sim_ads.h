// The simulated ad network: the desktop's `MobileAds`. It serves test ads of
// all five formats with the real network's rules, and draws them on its own
// canvas "AdNetwork" above the game's (sort order kCanvasOrder):
//
//   - Loads take `latency` real seconds (0.3 to 1.5 by default), then fill,
//     fail (no fill, network error, invalid request) or complete with
//     neither ad nor error, by the odds of SimAdsSettings. The public test
//     unit IDs are served for their own format; any other well-formed ID
//     ("ca-app-pub-" + 16 digits + "/" + 10 digits) gets test ads too; a
//     malformed one, or a test ID of another format, fails as an invalid
//     request. While an installed AdConsent says ads cannot be requested
//     yet, loads wait; they go out once the player has answered.
//   - A full-screen ad shows once: a second show fails to open with "ad
//     reused". A loaded full-screen ad expires an hour after it loaded (an
//     app-open ad: four hours), on the network's clock (set_clock).
//   - A shown full-screen ad covers the screen as a labelled test ad, with a
//     close button "AdClose" that appears after `close_after` seconds (click,
//     tap, Escape or the gamepad's B close it); while it is up the game's
//     keys and gamepad are withheld, and, once the game asked for the app to
//     pause behind full-screen ads (set_ios_app_pause_on_background), its
//     time stands still: the world's game time is held (Time::hold) from
//     the opening to the close, as a phone pauses the app behind the ad's
//     own screen, while real time, and with it the close button's timer and
//     the count-down, goes on. A rewarded ad counts down `reward_seconds`
//     in "AdCountdown" and earns its reward at the end; a rewarded
//     interstitial first shows an introduction ("AdIntro") with a skip button
//     "AdSkip". Events: opened, impression, paid ... (clicked), closed.
//   - Banners are drawn at their size (1 dp is 1/411 of the window's shorter
//     side, a phone's landscape height) and position, labelled as test
//     banners; each view's texture is made once. A banner requested with the
//     extra "collapsible" opens larger, once per "collapsible_request_id",
//     and collapses with "AdCollapse". Impression and paid follow each
//     loaded ad's first appearance on screen.
//
// Everything the game hears (load and initialisation completions, ad events,
// rewards, app-state changes) is handed over at the end of the frame in
// which the network did it: to the world's MainThreadQueue once
// raise_ad_events_on_main_thread(true) was asked (so it runs at frame step 1
// of the next frame), else on a thread of the network's own. Never inside
// the call that set it up. Timing runs on the world's real time (the virtual
// clock headless) and the odds on the network's own generator, so a headless
// run repeats exactly. Headless runs build the same canvas; nothing draws it.
#pragma once

#include "platform/ads_sdk.h"
#include "platform/sim_ads/sim_ads_settings.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

/// The five formats the network serves.
enum class AdFormat { banner, interstitial, rewarded, rewarded_interstitial, app_open };
inline constexpr int kAdFormatCount = 5;
/// "banner", "interstitial", "rewarded", "rewarded_interstitial" or "app_open".
const char* ad_format_name(AdFormat format);
/// The network's public test unit ID of a format.
const char* test_unit_id(AdFormat format);
/// True for "ca-app-pub-" followed by 16 digits, "/" and 10 digits.
bool well_formed_unit_id(std::string_view unit_id);

class SimAds final : public MobileAds {
 public:
  static constexpr int kCanvasOrder = 1000;                 ///< the ad canvas draws above the game's
  static constexpr double kExpirySeconds = 3600.0;          ///< a loaded full-screen ad's life
  static constexpr double kAppOpenExpirySeconds = 14400.0;  ///< an app-open ad's life
  static constexpr double kScreenHeightDp = 411.0;          ///< the window's shorter side, in dp

  /// `world` must outlive the network. Nothing is created in the scene
  /// until something is shown.
  SimAds(World& world, SimAdsSettings settings = {});
  ~SimAds() override;
  SimAds(const SimAds&) = delete;
  SimAds& operator=(const SimAds&) = delete;

  // --- MobileAds --------------------------------------------------------------
  void set_ios_app_pause_on_background(bool pause) override;
  void raise_ad_events_on_main_thread(bool on_main_thread) override;
  void set_request_configuration(const AdRequestConfiguration& configuration) override;
  void initialize(std::function<void(const AdInitializationStatus*)> completion) override;
  std::unique_ptr<BannerView> create_banner(const std::string& unit_id, BannerSize size,
                                            BannerPosition position) override;
  void load_interstitial(const std::string& unit_id, const AdRequest& request,
                         AdLoadCompletion<InterstitialAd> completion) override;
  void load_rewarded(const std::string& unit_id, const AdRequest& request,
                     AdLoadCompletion<RewardedAd> completion) override;
  void load_rewarded_interstitial(const std::string& unit_id, const AdRequest& request,
                                  AdLoadCompletion<RewardedInterstitialAd> completion) override;
  void load_app_open(const std::string& unit_id, const AdRequest& request,
                     AdLoadCompletion<AppOpenAd> completion) override;

  // --- The desktop side ---------------------------------------------------------
  /// The game went to the background or came back (the window's focus and
  /// minimise events, or a script). Raises app_state_changed the way every
  /// event is raised. A show asked while in the background fails to open.
  void set_app_state(AppState state);
  AppState app_state() const;
  /// The clock ads age by, in seconds; by default the world's real time (the
  /// virtual clock headless). A test moves its own clock to expire ads.
  void set_clock(std::function<double()> seconds);
  const SimAdsSettings& settings() const;
  bool events_on_main_thread() const;
  bool ios_app_pause_on_background() const;
  /// True while the network holds the game's time (a full-screen ad is in
  /// front and the pause option is on).
  bool holds_game_time() const;
  const AdRequestConfiguration& request_configuration() const;

  // --- What a player sees -------------------------------------------------------
  enum class BannerState { absent, hidden, shown };
  /// The banner view whose owner gave it `slot` (BannerView::slot), as drawn:
  /// shown (loaded, not hidden), hidden (loading, failed or hidden), or
  /// absent (no live view has that slot).
  BannerState banner_state(int slot) const;
  struct BannerInfo {
    int slot = -1;  ///< what the owner set, or -1
    std::string unit_id;
    BannerPosition position = BannerPosition::top;
    BannerSize size;        ///< as drawn, dp (adaptive: once loaded)
    bool loaded = false;    ///< holds an ad
    bool shown = false;     ///< on screen
    bool expanded = false;  ///< a collapsible banner, open
  };
  /// Every live banner view, in creation order.
  std::vector<BannerInfo> banners() const;
  /// True from the moment a full-screen ad opens until it closes.
  bool fullscreen_shown() const;
  std::optional<AdFormat> fullscreen_format() const;
  /// Closes the full-screen ad as its close button would. False if none is
  /// up or its close button has not appeared yet.
  bool close_fullscreen();
  /// Skips a rewarded interstitial's introduction as "AdSkip" would.
  bool skip_intro();
  /// Collapses banner view `slot` as "AdCollapse" would.
  bool collapse_banner(int slot);
  /// True while a full-screen ad is up (the game's keys are withheld).
  bool covers_screen() const;
  /// Ads that came on screen, per format: a banner counts once per loaded
  /// ad that appeared, a full-screen ad once per opening.
  int shown_count(AdFormat format) const;
  /// Loads asked for, per format.
  int requests(AdFormat format) const;
  /// Banner textures made so far (one per view, however often it is drawn).
  int textures_made() const;

  // --- Engine side --------------------------------------------------------------
  /// Frame step 1, after the UI has heard the pointers and keys.
  void frame_begin();
  /// After frame step 9: the network's own time. Due loads complete, shows
  /// open and count down, and what the game is to hear is handed over.
  void frame_end();

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace engine
