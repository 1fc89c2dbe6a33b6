// The simulated network's test ads in a real window, read back from the
// frames it draws: a full-screen ad with its close button, banners where
// they were asked for, a rewarded ad's count-down. Needs a display
// (scripts/test starts Xvfb); skips without one. The frames are kept as PNGs
// in $MR_TEST_TMP/sim-ads-shots for a person to look at.
#include "platform/sim_ads/sim_ads.h"
#include "platform/sim_ads/sim_consent.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "support/windowed_world.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using engine::AdFormat;
using engine::BannerPosition;
using engine::BannerSize;
using engine::FrameImage;
using engine::SimAds;

#define SKIP_WITHOUT_DISPLAY() \
  if (!testing_support::display_available()) GTEST_SKIP() << "no display (scripts/test starts Xvfb)"

constexpr float kDp = 720.0f / 411.0f;    // window pixels per dp at 1280x720
const glm::ivec4 kGame{25, 90, 40, 255};  // the game's clear colour under the ads

// Frames of a tenth of a second: the ads' waits pass in few frames drawn.
engine::WorldConfig tenth_second_frames() {
  engine::WorldConfig c;
  c.frame_time = 0.1f;
  return c;
}

struct AdWindow {
  AdWindow() : w(false, tenth_second_frames()) {
    if (!w.ok()) return;
    w->log().set_echo(false);
    w->scene().create("Camera").add_component<engine::Camera>().clear_color =
        engine::Vec4(glm::vec3(kGame) / 255.0f, 1.0f);
    // As on a later run: consent was given before.
    w->store().set_string(engine::SimConsent::kStoreKey, engine::SimConsent::kAccepted);
    ads = w->find<SimAds>();
    ads->raise_ad_events_on_main_thread(true);
  }
  void seconds(double s) { w.frames(static_cast<int>(s * 10.0 + 0.5)); }
  // The last frame, kept as a PNG for a person to look at.
  FrameImage frame(const char* name) {
    FrameImage image = w.renderer().read_last_frame();
    const char* base = std::getenv("MR_TEST_TMP");
    const std::filesystem::path dir = std::filesystem::path(base && *base ? base : "/tmp") / "sim-ads-shots";
    std::filesystem::create_directories(dir);
    engine::write_png(dir / (std::string(name) + ".png"), image);
    return image;
  }

  testing_support::WindowedWorld w;
  SimAds* ads = nullptr;
};

bool near(glm::ivec4 a, glm::ivec4 b, int tolerance = 12) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}
bool yellow(glm::ivec4 c) { return c.r > 200 && c.g > 160 && c.b < 110; }
bool whitish(glm::ivec4 c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool banner_blue(glm::ivec4 c) { return c.b > c.r + 40 && c.b > 100; }

// Pixels in a rectangle of window pixels for which `test` holds.
template <class Test>
int count(const FrameImage& f, glm::ivec2 min, glm::ivec2 max, Test test) {
  int n = 0;
  for (int y = min.y; y < max.y; ++y)
    for (int x = min.x; x < max.x; ++x) n += test(f.at(x, y)) ? 1 : 0;
  return n;
}

TEST(AdWindow, AFullScreenTestAdCoversTheGameAndItsCloseButtonComesAfterTwoSeconds) {
  SKIP_WITHOUT_DISPLAY();
  AdWindow a;
  ASSERT_TRUE(a.w.ok());
  std::unique_ptr<engine::InterstitialAd> ad;
  a.ads->load_interstitial(engine::test_unit_id(AdFormat::interstitial), {},
                           [&](auto loaded, auto) { ad = std::move(loaded); });
  a.seconds(1.6);
  ASSERT_TRUE(ad);
  ad->show();
  a.seconds(1.0);
  const glm::ivec2 close(1280 - static_cast<int>(30 * kDp), static_cast<int>(30 * kDp));  // its centre
  const FrameImage before = a.frame("interstitial-1s");
  EXPECT_FALSE(whitish(before.at(close.x, close.y))) << "no close button yet";
  a.seconds(1.2);
  const FrameImage f = a.frame("interstitial-close");
  ASSERT_EQ(f.width, 1280);
  // The game is gone under it: the corners are the ad's dark backdrop.
  for (const glm::ivec2 p : {glm::ivec2(5, 700), glm::ivec2(1270, 700), glm::ivec2(640, 710)}) {
    const glm::ivec4 c = f.at(p.x, p.y);
    EXPECT_LT(std::max({c.r, c.g, c.b}), 40) << p.x << "," << p.y;
  }
  EXPECT_EQ(count(f, {0, 0}, {1280, 720}, [](glm::ivec4 c) { return near(c, kGame); }), 0);
  // Labelled as a test ad, top left; the close button top right; the
  // picture with its title in the middle.
  EXPECT_GT(count(f, {20, 20}, {140, 60}, yellow), 1500);
  EXPECT_GT(count(f, close - 20, close + 20, whitish), 600);
  EXPECT_GT(count(f, {300, 200}, {980, 540}, [](glm::ivec4 c) { return c.r > 120 && c.r > c.g + 40; }), 50000);
  EXPECT_GT(count(f, {300, 220}, {980, 320}, whitish), 300) << "the title's letters";

  ASSERT_TRUE(a.ads->close_fullscreen());
  a.seconds(0.1);
  const FrameImage after = a.frame("interstitial-closed");
  EXPECT_TRUE(near(after.at(640, 360), kGame)) << "the game again";
}

TEST(AdWindow, BannersAreDrawnAtTheirPositionsAndSizes) {
  SKIP_WITHOUT_DISPLAY();
  AdWindow a;
  ASSERT_TRUE(a.w.ok());
  struct Case {
    BannerPosition position;
    BannerSize size;
    glm::vec2 anchor;  // where on the screen it hangs
  };
  // Two screens, so that no two banners overlap.
  const std::vector<std::vector<Case>> screens = {
      {{BannerPosition::top_left, BannerSize::banner(), {0, 0}},
       {BannerPosition::top_right, BannerSize::banner(), {1, 0}},
       {BannerPosition::center, BannerSize::medium_rectangle(), {0.5f, 0.5f}},
       {BannerPosition::bottom, BannerSize::banner(), {0.5f, 1}}},
      {{BannerPosition::top, BannerSize::banner(), {0.5f, 0}},
       {BannerPosition::bottom_left, BannerSize::medium_rectangle(), {0, 1}},
       {BannerPosition::bottom_right, BannerSize::banner(), {1, 1}}},
  };
  int shot = 0;
  for (const auto& screen : screens) {
    std::vector<std::unique_ptr<engine::BannerView>> views;
    for (const Case& c : screen) {
      views.push_back(a.ads->create_banner(engine::test_unit_id(AdFormat::banner), c.size, c.position));
      views.back()->load({});
    }
    a.seconds(1.6);
    const FrameImage f = a.frame(shot++ == 0 ? "banners-corners-centre" : "banners-top-bottom");
    for (const Case& c : screen) {
      const glm::vec2 size = glm::vec2(c.size.width, c.size.height) * kDp;
      const glm::vec2 min = (glm::vec2(1280, 720) - size) * c.anchor;
      const glm::ivec2 lo(min + 4.0f), hi(min + size - 4.0f);
      const int area = (hi.x - lo.x) * (hi.y - lo.y);
      const int blue = count(f, lo, hi, banner_blue);
      EXPECT_GT(blue, area / 2) << "banner at " << static_cast<int>(c.position);
      // Its "Test Ad" badge in its top-left corner.
      EXPECT_GT(count(f, glm::ivec2(min) + 6, glm::ivec2(min + glm::vec2(44, 13) * kDp), yellow), 200)
          << "badge of " << static_cast<int>(c.position);
      // Just outside it: the game.
      const glm::ivec2 outside(std::clamp(static_cast<int>(min.x + size.x / 2), 0, 1279),
                               c.anchor.y < 0.5f ? static_cast<int>(min.y + size.y + 6) : static_cast<int>(min.y - 6));
      EXPECT_TRUE(near(f.at(outside.x, outside.y), kGame)) << "outside " << static_cast<int>(c.position);
    }
    views.clear();
    a.seconds(0.1);
  }
  EXPECT_EQ(a.ads->textures_made(), 7);
}

TEST(AdWindow, ARewardedAdShowsItsCountdown) {
  SKIP_WITHOUT_DISPLAY();
  AdWindow a;
  ASSERT_TRUE(a.w.ok());
  std::unique_ptr<engine::RewardedAd> ad;
  a.ads->load_rewarded(engine::test_unit_id(AdFormat::rewarded), {},
                       [&](auto loaded, auto) { ad = std::move(loaded); });
  a.seconds(1.6);
  ASSERT_TRUE(ad);
  bool rewarded = false;
  ad->show([&](const engine::AdReward&) { rewarded = true; });
  a.seconds(2.5);
  const FrameImage f = a.frame("rewarded-countdown");
  engine::UiText* countdown = a.w->scene().find("AdCountdown")->get_component<engine::UiText>();
  EXPECT_EQ(countdown->text, "Reward in 3 s");
  // The count-down's letters at the top, in the middle.
  const int top = static_cast<int>(36 * kDp);
  EXPECT_GT(count(f, {500, top - 20}, {780, top + 20}, whitish), 200);
  EXPECT_GT(count(f, {1180, 0}, {1280, 100}, whitish), 600) << "the close button, to give up the reward";
  EXPECT_FALSE(rewarded) << "not before the end";
}

// The window's real focus events reach the network as the app's state.
TEST(AdWindow, LosingAndRegainingFocusSendsTheGameToTheBackgroundAndBack) {
  SKIP_WITHOUT_DISPLAY();
  AdWindow a;
  ASSERT_TRUE(a.w.ok());
  a.w.frames(10);  // the window's own first events (the focus it gets) come and go
  std::vector<engine::AppState> heard;
  a.ads->app_state_changed.add([&](engine::AppState s) { heard.push_back(s); });
  auto send = [&](SDL_WindowEventID event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&e);
    a.w.frames(2);
  };
  send(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(a.ads->app_state(), engine::AppState::background);
  send(SDL_WINDOWEVENT_FOCUS_GAINED);
  send(SDL_WINDOWEVENT_MINIMIZED);
  send(SDL_WINDOWEVENT_RESTORED);
  EXPECT_EQ(heard, (std::vector<engine::AppState>{engine::AppState::background, engine::AppState::foreground,
                                                  engine::AppState::background, engine::AppState::foreground}));
  EXPECT_EQ(a.ads->app_state(), engine::AppState::foreground);
}

}  // namespace
