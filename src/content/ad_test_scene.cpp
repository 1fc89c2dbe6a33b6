/*
 * Builds the "AdTest" scene, a canvas of buttons that call the ad code, and keeps two status lines
 * on it up to date. A press goes through Testingads, the AdsController facade or its AdmobManager,
 * each looked up when the button is pressed. What comes of it returns by another way: AdTestStatus
 * reads the manager's state and the log in each late update and rewrites the labels. The lasting
 * objects are added first, as they bring the facade and manager that the buttons and the status
 * depend on.
 */
#include "content/ad_test_scene.h"

#include "ads/admob_manager.h"
#include "ads/ads_controller.h"
#include "ads/reward_ready_check.h"
#include "ads/testingads.h"
#include "content/ui_art.h"
#include "content/ui_builder.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/ui.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace content {
namespace {

using engine::Object;
namespace palette = art::palette;

// What is loaded, per full-screen format, and the rewards earned so far
// (counted from the log's "REWARDED" lines), for the person at the screen.
class AdTestStatus : public engine::Component {
 public:
  engine::Ref<engine::UiText> status;
  engine::Ref<engine::UiText> rewards;

  // Compares before assigning, so a label is written only when its text changes. Rewards are
  // counted first so that the second label shows this frame's total.
  void late_update() override {
    count_rewards();
    const std::string now = describe();
    if (engine::UiText* t = status.get(); t && t->text != now) t->text = now;
    const std::string earned = fmt::format("Rewards earned: {}", rewards_);
    if (engine::UiText* t = rewards.get(); t && t->text != earned) t->text = earned;
  }

 private:
  // The lines of the frame before this one are all written by now; this
  // frame's may still come, so they are counted in the next.
  void count_rewards() {
    // Walks back from the newest line and stops at the first one older than the previous frame,
    // which relies on the lines being in frame order. In frame 7 it passes over lines of frame 7,
    // counts "REWARDED" in frame 6 and stops at frame 5. Each frame is thus counted once, provided
    // this runs every frame.
    const std::uint64_t frame = time().frame();
    if (frame < 2) return;
    const auto& lines = log().lines();
    for (auto it = lines.rbegin(); it != lines.rend() && it->frame + 1 >= frame; ++it) {
      if (it->frame + 1 == frame && it->text == "REWARDED") ++rewards_;
    }
  }

  // Judges a format by its first slot alone. An empty list means no unit is set up, a null slot
  // means no ad has arrived yet, and an ad that can no longer be shown reads "used". The showing
  // flag comes first because it holds whatever the slot contains.
  template <class Ad>
  static const char* state(const std::vector<std::unique_ptr<Ad>>& slots, bool showing) {
    if (showing) return "showing";
    if (slots.empty()) return "no unit";
    if (!slots[0]) return "loading";
    return slots[0]->can_show() ? "ready" : "used";
  }

  // The checks run from the broadest obstacle to the narrowest, so the line names the first thing
  // that stops ads: no manager, low memory, then a start-up that is not done. An unset
  // _isInitialized counts as not done.
  std::string describe() const {
    const AdsController* facade = AdsController::Instance.get();
    const AdmobManager* m = facade ? facade->_admobManager.get() : nullptr;
    if (!m) return "No ad manager";
    if (m->lowRam) return "Ads are off on this device (low memory)";
    if (!AdmobManager::_isInitialized.value_or(false)) return "Waiting for consent and the ad network...";
    // A loaded app-open ad also has an expiry time. Once that has passed it is no longer "ready"
    // and reads "loading" or "off", depending on CanShowAppOpen.
    const char* app_open = m->isShowingAppopen                                                             ? "showing"
                           : m->_appOpenAd && m->_appOpenAd->can_show() && device().now() < m->_expireTime ? "ready"
                           : m->CanShowAppOpen                                                             ? "loading"
                                                                                                           : "off";
    return fmt::format("Interstitial: {}     Rewarded: {}     Rewarded interstitial: {}     App open: {}",
                       state(m->_interstitialAd, m->isShowingInterstitial), state(m->_rewardedAd, m->isShowingRewarded),
                       state(m->_rewardedInterstitialAd, m->isShowingRewardedInterstitial), app_open);
  }

  int rewards_ = 0;
};

void heading(Object& canvas, std::string_view name, std::string_view text, float y) {
  ui::label(canvas, name, text, {0.5f, 0.0f}, {1100, 30}, 22, {0, y}, palette::kTextDim, true);
}

void build(engine::Scene& scene, const SceneSettings& settings) {
  // A copy, so the caller's settings stay as they were while the ad log is forced on here.
  SceneSettings with_log = settings;
  with_log.ads.debug_mode = true;
  add_lasting_objects(scene, with_log);

  scene.create("Main Camera").add_component<engine::Camera>().clear_color = {0.10f, 0.12f, 0.16f, 1.0f};
  Object& canvas = scene.create("Canvas");
  canvas.add_component<engine::UiRect>().stretch();
  canvas.add_component<engine::UiCanvas>();
  Object& background = ui::backdrop(canvas, "Background", {1, 1, 1, 1});
  background.get_component<engine::UiImage>()->texture =
      art::vertical_gradient({0.13f, 0.16f, 0.25f, 1}, {0.04f, 0.05f, 0.08f, 1});
  const ui::Skin skin = ui::Skin::make();
  Testingads& tests = canvas.scene().create("Testingads", &canvas).add_component<Testingads>();
  // The buttons hold this reference and not a plain pointer, so a press after the component is
  // gone does nothing.
  const engine::Ref<Testingads> t(&tests);
  auto on_tests = [t](auto operation) {
    return [t, operation] {
      if (Testingads* target = t.get()) operation(*target);
    };
  };
  // Takes a member function and finds the facade at each press, so no button keeps a pointer to
  // it; without a facade the press does nothing.
  auto on_facade = [](void (AdsController::*operation)()) {
    return [operation] {
      if (AdsController* facade = AdsController::Instance.get()) (facade->*operation)();
    };
  };

  // The top corners and the bottom centre are the banners' (slots 1, 2, 0):
  // everything else stays between y = 96 and y = 600.
  ui::label(canvas, "Title", "AD TEST", {0.5f, 0.0f}, {400, 50}, 36, {0, 96}, palette::kAccent, true);

  heading(canvas, "BannersHeading", "BANNERS", 156);
  const char* places[] = {"bottom centre", "top left", "top right"};
  for (int slot = 0; slot < 3; ++slot) {
    // One column per slot, at x = -380, 0 and 380 from the centre. Columns follow the slot number,
    // not the banner's place on screen: slot 0, the bottom centre one, is the left column.
    const float x = -380.0f + 380.0f * static_cast<float>(slot);
    ui::label(canvas, fmt::format("Banner{}", slot), fmt::format("Banner {} ({})", slot, places[slot]), {0.5f, 0.0f},
              {340, 28}, 20, {x, 190}, palette::kText);
    struct Op {
      const char* verb;
      void (Testingads::*call)(int);
    };
    const Op ops[] = {
        {"Show", &Testingads::ShowBanner}, {"Hide", &Testingads::HideBanner}, {"Destroy", &Testingads::DestroyBanner}};
    // Three buttons centred on the column. For slot 0 they sit at -494, -380 and -266; a step of
    // 114 with a width of 108 leaves a gap of 6.
    float bx = x - 114.0f;
    for (const Op& op : ops) {
      // The member pointer and the slot are copied into the handler, because ops and the loop
      // variables are gone by the time the button is pressed.
      ui::text_button(canvas, skin, fmt::format("{}Banner{}", op.verb, slot), op.verb, {0.5f, 0.0f}, {108, 44},
                      {bx, 224}, false, on_tests([call = op.call, slot](Testingads& target) { (target.*call)(slot); }));
      bx += 114.0f;
    }
  }

  heading(canvas, "FullScreenHeading", "FULL-SCREEN ADS", 296);
  struct FullScreen {
    const char* name;
    const char* caption;
    // The handlers are lambdas of different types; std::function lets them share one table.
    std::function<void()> call;
  };
  const FullScreen buttons[] =
      {
          {"ShowInterstitialAd_Admob", "Interstitial", on_facade(&AdsController::ShowInterstitialAd_Admob)},
          {"ShowInterStitial", "Interstitial (second network)",
           on_tests([](Testingads& target) { target.ShowInterStitial(); })},
          {"ShowAppOpenAdIfAvailable", "App open",
           [] {
    // The app-open call belongs to the manager, not the facade, so on_facade does not fit and both
    // pointers are tested here.
    AdsController* facade = AdsController::Instance.get();
    if (AdmobManager* m = facade ? facade->_admobManager.get() : nullptr) m->ShowAppOpenAdIfAvailable();
           }},
          {"ShowRewarded", "Rewarded", on_tests([](Testingads& target) { target.ShowRewarded(); })},
          {"Test_ShowRewardInter_Admob", "Rewarded interstitial",
           on_facade(&AdsController::Test_ShowRewardInter_Admob)},
          {"Test_ShowRewardLoading_Admob", "Rewarded after a countdown",
           on_facade(&AdsController::Test_ShowRewardLoading_Admob)},
  };
  // Fills rows of three from left to right: button 4 has column 1 and row 1, so x = 0 and y = 332
  // + 58 = 390.
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    const float x = -380.0f + 380.0f * static_cast<float>(i % 3);
    const float y = 332.0f + 58.0f * static_cast<float>(i / 3);
    ui::text_button(canvas, skin, buttons[i].name, buttons[i].caption, {0.5f, 0.0f}, {340, 48}, {x, y}, false,
                    buttons[i].call);
  }

  // Makes the same call as the "Rewarded" button above, but RewardReadyCheck on its object decides
  // when it can be pressed, which lets the two be compared.
  engine::UiButton& reward =
      ui::text_button(canvas, skin, "RewardButton", "WATCH AN AD FOR A REWARD", {0.5f, 0.0f}, {420, 56}, {0, 462}, true,
                      on_tests([](Testingads& target) { target.ShowRewarded(); }));
  reward.object().add_component<RewardReadyCheck>();

  auto& status = reward.object().scene().create("AdTestStatus", &canvas).add_component<AdTestStatus>();
  // Created empty; the first late update fills it in.
  status.status = &ui::label(canvas, "AdStatus", "", {0.5f, 0.0f}, {1200, 26}, 17, {0, 534}, palette::kTextDim);
  status.rewards = &ui::label(canvas, "RewardsEarned", "Rewards earned: 0", {0.5f, 0.0f}, {600, 28}, 20, {0, 562},
                              palette::kText, true);
  ui::label(canvas, "Hint", "Minimise the window and restore it for an app-open ad", {0.5f, 0.0f}, {900, 24}, 16,
            {0, 594}, palette::kTextDim);
}

}  // namespace

engine::SceneDefinition ad_test_scene(const SceneSettings& settings) {
  // The settings are captured by value because the scene is built later, when the argument,
  // possibly the default temporary, may no longer exist.
  return engine::SceneDefinition{"AdTest", [settings](engine::Scene& scene) { build(scene, settings); }};
}

}  // namespace content
