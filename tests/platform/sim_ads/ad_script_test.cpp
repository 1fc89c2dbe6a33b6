// Test scripts see the ads: banners by the game's slot, the full-screen ad,
// its close button, and the app leaving and coming back.
#include "ad_world.h"

#include "platform/script.h"
#include "platform/sim_ads/ad_script.h"
#include "platform/ui.h"

namespace {

using ads_testing::AdWorld;
using engine::AdFormat;
using engine::BannerPosition;
using engine::BannerSize;

// The world is declared after the runners, so it is destroyed first: the frame hooks it holds are
// gone before the runners they point at. Keep the two members in this order.
struct AdScript : testing::Test {
  // Runs a script to its end; returns the exit code. Runners stay alive
  // with the world, whose frame hooks point at them.
  int run(std::string_view text) {
    auto& runner = runners.emplace_back(std::make_unique<engine::ScriptRunner>(w.world));
    engine::add_ui_script_commands(*runner);
    engine::add_ad_script_commands(*runner);
    EXPECT_TRUE(runner->load_text(text, "t.script")) << runner->error();
    // The world has to outlive the script, since a test may run several scripts in it and look at
    // the ads in between.
    runner->set_quit_when_done(false);
    runner->attach();
    // The frame limit turns a script that waits forever into a failed expectation on the next line
    // instead of a hung test.
    for (int i = 0; i < 10000 && !runner->finished(); ++i) w.world.run_frame();
    EXPECT_TRUE(runner->finished());
    return runner->exit_code();
  }
  // Without a load the view exists but has nothing to draw, so it reads as hidden, not absent. The
  // caller owns the view; dropping it empties the slot.
  std::unique_ptr<engine::BannerView> banner(int slot, BannerPosition position, bool load = true) {
    auto view = w.ads.create_banner(engine::test_unit_id(AdFormat::banner), BannerSize::banner(), position);
    view->slot = slot;
    if (load) view->load({});
    return view;
  }

  std::vector<std::unique_ptr<engine::ScriptRunner>> runners;
  AdWorld w;
};

TEST_F(AdScript, BannersAreSeenByTheGamesSlot) {
  auto shown = banner(0, BannerPosition::top);
  auto loading = banner(1, BannerPosition::bottom, false);
  auto hidden = banner(2, BannerPosition::top_left);
  hidden->hide();
  // One second outlasts the fixed half-second load, so slot 0 is on screen by then. Slot 1 was
  // never loaded and slot 2 was hidden, yet both read hidden; slot 3 has no view at all.
  EXPECT_EQ(run("wait-real 1\n"
                "expect banner 0 shown\n"
                "expect banner 1 hidden\n"
                "expect banner 2 hidden\n"
                "expect banner 3 absent\n"),
            0);
  struct Case {
    const char* line;
    const char* says;
  };
  // The first case pins the whole message with script name, line and command, the others just its
  // ending. The log keeps earlier runs' messages, so the texts looked for must differ from case to
  // case.
  for (const Case c :
       {Case{"expect banner 1 shown", "t.script:1: expect banner 1 shown: banner 1 is hidden"},
        Case{"expect banner 0 absent", "banner 0 is shown"}, Case{"expect banner 3 shown", "banner 3 is absent"}}) {
    EXPECT_EQ(run(c.line), 1) << c.line;
    EXPECT_TRUE(w.world.log().contains(c.says)) << c.line;
  }
  // Views whose owner gave them no slot: the script says so.
  shown.reset();
  loading.reset();
  hidden.reset();
  auto unnumbered = banner(-1, BannerPosition::top);
  EXPECT_EQ(run("expect banner 0 shown"), 1);
  EXPECT_TRUE(w.world.log().contains("banner 0 is absent (1 banner views carry no slot"));
}

TEST_F(AdScript, TheFullScreenAdIsSeenAndClosedWithItsButton) {
  auto ad = w.loaded<engine::InterstitialAd>(&engine::SimAds::load_interstitial, AdFormat::interstitial);
  ASSERT_TRUE(ad);
  bool closed = false;
  ad->events.on_closed = [&] { closed = true; };
  EXPECT_EQ(run("expect fullscreen hidden\n"), 0);
  ad->show();
  // The ad opens at a frame's end, hence the two frames first. Its close button needs two seconds
  // on screen, so the click must come after the long wait.
  EXPECT_EQ(run("frames 2\n"
                "expect fullscreen shown\n"
                "expect shown AdFullScreen\n"
                "expect text AdTitle \"Test interstitial\"\n"
                "expect hidden AdClose\n"
                "wait-real 2\n"
                "click AdClose\n"
                "expect fullscreen hidden\n"
                "expect hidden AdFullScreen\n"),
            0);
  w.seconds(0.1);
  EXPECT_TRUE(closed);
  EXPECT_EQ(run("expect fullscreen shown\n"), 1);
  EXPECT_TRUE(w.world.log().contains("no full-screen ad is up"));
}

TEST_F(AdScript, TheAppLeavesAndComesBack) {
  std::vector<engine::AppState> heard;
  w.ads.app_state_changed.add([&](engine::AppState s) { heard.push_back(s); });
  // The frames after each change give the signal time to go out before the next change or the end
  // of the script.
  EXPECT_EQ(run("app background\nframes 2\napp foreground\nframes 2\n"), 0);
  EXPECT_EQ(heard, (std::vector<engine::AppState>{engine::AppState::background, engine::AppState::foreground}));
}

TEST_F(AdScript, MalformedLinesAreRefusedWhenTheScriptIsRead) {
  // A slot of -1 is refused here although a view without a slot carries that very number: scripts
  // cannot name such views.
  for (const char* line : {"expect banner x shown", "expect banner -1 shown", "expect banner 0 visible",
                           "expect fullscreen up", "app away"}) {
    // This runner may live on the stack because it is never attached, so no frame hook is left
    // pointing at it.
    engine::ScriptRunner runner(w.world);
    engine::add_ad_script_commands(runner);
    EXPECT_FALSE(runner.load_text(line, "t.script")) << line;
    EXPECT_NE(runner.error().find("t.script:1: expected:"), std::string::npos) << runner.error();
  }
}

}  // namespace
