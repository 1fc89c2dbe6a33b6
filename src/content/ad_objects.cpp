#include "content/ad_objects.h"

#include "ads/admob_manager.h"
#include "ads/ads_controller.h"
#include "ads/max_mediation.h"
#include "content/ui_builder.h"
#include "platform/ui.h"

namespace content {
namespace {

using Unit = AdmobManager::_bannerAd;
using Size = Unit::BannerAdSize;
using engine::BannerPosition;

// The game's own units. Test mode (on in every build of this game) uses the
// network's test units instead; a store release puts the account's IDs here.
Unit banner(const char* id, BannerPosition position, Size size) {
  Unit unit;
  unit.ANDROID = id;
  unit._AdPosition = position;
  unit.adSize = size;
  return unit;
}

void configure(AdmobManager& manager) {
  // A banner is 320 x 50 dp, and a phone held sideways is about 411 dp tall,
  // so a banner takes an eighth of the height and 44 % of a 16:9 width: room
  // for one at the bottom and two at the top. Slot 0 stays up during a ride,
  // at the bottom centre, between the lean buttons and the brake (on screens
  // of 16:9 and wider). Slots 1 and 2 come with the menus, the load screen
  // and the pause, win and crash screens, which all hide the ride's buttons
  // and keep their boxes clear of the top corners, where these two sit.
  manager._BannerAdUnit = {
      banner("ca-app-pub-0000000000000000/1000000001", BannerPosition::bottom, Size::Banner),
      banner("ca-app-pub-0000000000000000/1000000002", BannerPosition::top_left, Size::Banner),
      banner("ca-app-pub-0000000000000000/1000000003", BannerPosition::top_right, Size::Banner),
  };
  manager._InterstitialAdUnit = {{"ca-app-pub-0000000000000000/2000000001", ""}};
  // One unit of each rewarded format: the game itself offers no reward yet,
  // but the ad test screen does, and they preload after the interstitial.
  manager._RewardedAdUnit = {{"ca-app-pub-0000000000000000/3000000001", ""}};
  manager._RewardedInterstitalAdUnit = {{"ca-app-pub-0000000000000000/4000000001", ""}};
  // An app-open ad when the player comes back to the game (the window
  // regains its focus or is restored), not at start-up: the first seconds
  // belong to the consent question and the title.
  manager._AppOpenAdUnit = {"ca-app-pub-0000000000000000/5000000001", ""};
  manager.CanShowAppOpen = true;
  manager.CanShowAppOpenAtStartup = false;
}

void build_screen(engine::Object& root, AdsController& facade) {
  namespace palette = art::palette;
  engine::Object& canvas = root.scene().create("AdsCanvas", &root);
  canvas.add_component<engine::UiRect>().stretch();
  canvas.add_component<engine::UiCanvas>().sort_order = kAdsCanvasSortOrder;

  // Under a full-screen ad: the game does not show through, and its buttons
  // take no taps.
  engine::Object& black = ui::backdrop(canvas, "BlackBackgroundImage", {0, 0, 0, 1});
  black.set_active(false);
  facade.BlackBackgroundImage = &black;

  engine::Object& panel = ui::screen(canvas, "Timer_Panel");
  facade._LoadingAdStuff._Timer_Panel = &panel;
  facade._LoadingAdStuff._BackGround = &ui::backdrop(panel, "BackGround", {0, 0, 0, 0.7f});
  const ui::Skin skin = ui::Skin::make();
  engine::Object& box = ui::panel(panel, skin, "Box", {0.5f, 0.5f}, {420, 220});
  ui::label(box, "Title", "AD IN", {0.5f, 0.0f}, {380, 50}, 30, {0, 24}, palette::kTextDim, true);
  facade._LoadingAdStuff._CountdownDisplay =
      &ui::label(box, "CountdownDisplay", "5", {0.5f, 0.0f}, {380, 120}, 96, {0, 76}, palette::kAccent, true);
}

}  // namespace

void add_ad_objects(engine::Scene& scene, const AdSettings& settings) {
  // One batch: the facade's creation hook finds its manager, and copies its
  // test flag into it before the manager starts up at the first frame.
  engine::Scene::Batch batch(scene);
  engine::Object& root = scene.create("AdsController");
  AdsController& facade = root.add_component<AdsController>();
  facade.TestMode = true;
  facade.DebugMode = settings.debug_mode;

  engine::Object& manager_object = scene.create("AdmobManager", &root);
  AdmobManager& manager = manager_object.add_component<AdmobManager>();
  configure(manager);
  facade._admobManager = &manager;

  engine::Object& others = scene.create("MaxMediation", &root);
  facade._maxMediation = &others.add_component<MaxMediation>();
  others.add_component<MintegralRoas>();

  build_screen(root, facade);
}

}  // namespace content
