// What the simulated network draws: the "AdNetwork" canvas above the game's,
// with its test banners and its full-screen test ad. The network decides
// what is on screen; this only builds and updates the scene objects.
//
//   AdNetwork            UiCanvas (sort order SimAds::kCanvasOrder), kept across
//                        scene loads; switched off while nothing is on it
//     Banners
//       AdBanner<id>     one per banner view with an ad: its texture, "Test Ad"
//         Badge, Label   and what it is; AdCollapse while a collapsible one is open
//     AdFullScreen       covers the screen (taps on it are ad clicks)
//       AdBadge, AdCreative (AdTitle, AdText), AdCountdown, AdClose,
//       AdIntro (AdIntroTitle, AdIntroCountdown, AdSkip)
//
// Units: the canvas is scaled so that one canvas unit is one dp.
// Backend-internal to platform/sim_ads/.
#pragma once

#include "platform/ads_sdk.h"
#include "platform/math.h"
#include "platform/render.h"
#include "platform/scene.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class World;

namespace sim_ads {

/// Something now covers the whole game (a full-screen ad, the consent
/// panel): at the start of the next frame, before the UI hears it, every
/// key, gamepad button and finger the player holds lets go, so a button of
/// the game held down under it is released (without a click) rather than
/// held on behind the ad.
void let_go_of_the_game(World& world);

/// How one banner view is drawn.
struct BannerLook {
  int id = 0;                ///< the network's number for the view
  Vec2 size{320.0f, 50.0f};  ///< dp, as drawn now (larger while expanded)
  BannerPosition position = BannerPosition::top;
  std::string caption;    ///< e.g. "Test banner 320x50"
  bool expanded = false;  ///< a collapsible banner, open: AdCollapse shows
};

/// How the full-screen ad is drawn when it opens.
struct FullScreenLook {
  std::string title;   ///< e.g. "Test interstitial"
  std::string detail;  ///< the unit and the kind of request
  bool countdown = false;
  bool intro = false;
};

class AdLayer {
 public:
  /// `world` must outlive the layer.
  explicit AdLayer(World& world);
  ~AdLayer();
  AdLayer(const AdLayer&) = delete;
  AdLayer& operator=(const AdLayer&) = delete;

  /// What the player's taps and keys ask for. Called from the UI's pointer
  /// handling (frame step 1).
  std::function<void()> on_close;
  std::function<void()> on_skip;
  std::function<void()> on_fullscreen_click;
  std::function<void(int id)> on_banner_click;
  std::function<void(int id)> on_collapse;

  /// Puts banner `look.id` on screen, or updates it. Its texture is made the
  /// first time only.
  void show_banner(const BannerLook& look);
  /// Takes it off screen, keeping its objects for a later show.
  void hide_banner(int id);
  /// Removes its objects for good.
  void remove_banner(int id);

  void open_fullscreen(const FullScreenLook& look);
  void set_countdown(std::string_view text);
  void set_close_visible(bool shown);
  void set_intro(bool shown, std::string_view countdown_text = {});
  void close_fullscreen();

  /// Keeps one canvas unit at one dp for the window's size, and switches the
  /// canvas off while nothing is on it (so it costs the UI nothing).
  void refresh();
  /// The screen's size in dp.
  Vec2 screen_dp() const;
  int textures_made() const { return textures_made_; }

 private:
  struct Banner {
    ObjectRef object;
    ObjectRef label;
    ObjectRef collapse;
    TextureRef texture;
  };

  Object& canvas();
  Object& banner_object(const BannerLook& look, Banner& banner);
  Object& fullscreen();

  World& world_;
  ObjectRef canvas_;
  ObjectRef banners_;
  ObjectRef fullscreen_;
  TextureRef creative_;
  std::map<int, Banner> banner_objects_;
  int textures_made_ = 0;
};

}  // namespace sim_ads
}  // namespace engine
