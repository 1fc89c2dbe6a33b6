// The simulated ad network's rules: how long loads take and how they come
// out, where and when the game hears of them, what a full-screen ad allows
// (one show, an hour's life, a reward only at the end), and how banners are
// drawn.
#include "ad_world.h"

#include "platform/input.h"
#include "platform/sim_ads/install.h"
#include "platform/ui.h"
#include "platform/window.h"

#include <fmt/format.h>
#include <gmock/gmock.h>

#include <cmath>

namespace {

using ads_testing::AdWorld;
using ads_testing::fixed_latency;
using engine::AdErrorCode;
using engine::AdFormat;
using engine::AdRequest;
using engine::BannerPosition;
using engine::BannerSize;
using engine::SimAds;
using engine::SimAdsSettings;
using Events = std::vector<std::string>;

// A unit belongs to one format: asking for an interstitial with the banner's unit is an invalid
// request, as the table of outcomes below checks.
const std::string kInterstitial = engine::test_unit_id(AdFormat::interstitial);
const std::string kBanner = engine::test_unit_id(AdFormat::banner);
// Completions come at frame starts, so a time can overshoot by part of a frame or more. Upper
// bounds on times are widened by multiples of this step.
constexpr double kFrame = 1.0 / 60.0;

// --- Loads --------------------------------------------------------------------

TEST(AdLoads, ArriveAfterTheirLatencyOnTheMainThreadAtTheStartOfAFrame) {
  AdWorld w(fixed_latency(0.5));
  Events order;
  // The hook leaves one numbered entry per frame, so the completion's neighbours in the list tell
  // at which point of which frame it ran.
  w.world.add_frame_hook([&] { order.push_back(fmt::format("hook {}", w.world.time().frame())); });
  const double asked = w.world.time().real_time();
  double arrived = 0.0;
  bool on_main = false;
  bool filled = false;
  w.ads.load_interstitial(kInterstitial, AdRequest{}, [&](auto ad, auto) {
    arrived = w.world.time().real_time();
    on_main = w.world.main_thread().on_main_thread();
    filled = ad != nullptr;
    order.push_back(fmt::format("completion {}", w.world.time().frame()));
  });
  EXPECT_TRUE(order.empty()) << "never inside the call that asked";
  ASSERT_TRUE(w.until([&] { return filled; }));
  EXPECT_TRUE(on_main);
  // The small allowance absorbs rounding in the summed frame times; an ad must not come early by
  // more than that.
  EXPECT_GE(arrived - asked, 0.5 - 1e-9);
  EXPECT_LE(arrived - asked, 0.5 + 2 * kFrame);
  // Frame step 1: before the frame's own hooks, after the last frame's.
  const auto at = std::find(order.begin(), order.end(), fmt::format("completion {}", w.world.time().frame()));
  ASSERT_NE(at, order.end());
  ASSERT_NE(at, order.begin());
  // If the ad came in frame 31, the list must read "hook 30", "completion 31", "hook 31". The
  // frame counter still gives that frame's number here, because waiting stops right after the
  // frame in which the ad came.
  EXPECT_EQ(*(at - 1), fmt::format("hook {}", w.world.time().frame() - 1));
  ASSERT_NE(at + 1, order.end());
  EXPECT_EQ(*(at + 1), fmt::format("hook {}", w.world.time().frame()));

  // Not asked for the main thread, the network answers from its own.
  w.ads.raise_ad_events_on_main_thread(false);
  bool done = false;
  // Set to true beforehand, so that a false below can only have been written by the completion.
  on_main = true;
  w.ads.load_interstitial(kInterstitial, AdRequest{}, [&](auto, auto) {
    on_main = w.world.main_thread().on_main_thread();
    done = true;
  });
  EXPECT_FALSE(done);
  ASSERT_TRUE(w.until([&] { return done; }));
  EXPECT_FALSE(on_main);
}

TEST(AdLoads, TakeFromPointThreeToOnePointFiveSecondsByDefault) {
  // Default settings are passed on purpose: a world built without arguments gets the fixed
  // half-second latency instead.
  AdWorld w(SimAdsSettings{});
  std::vector<double> took;
  for (int i = 0; i < 40; ++i) {
    const double asked = w.world.time().real_time();
    // The asking time is captured by value because it is a local of the loop body, gone long
    // before the completion runs. Everything else outlives the wait and is captured by reference.
    w.ads.load_interstitial(kInterstitial, AdRequest{},
                            [&, asked](auto, auto) { took.push_back(w.world.time().real_time() - asked); });
    w.world.run_frame();
  }
  ASSERT_TRUE(w.until([&] { return took.size() == 40; }));
  const auto [low, high] = std::minmax_element(took.begin(), took.end());
  EXPECT_GE(*low, 0.3 - 1e-9);
  EXPECT_LE(*high, 1.5 + 2 * kFrame);
  // The bounds above would also hold if each load took the same time. Asking for one load under
  // 0.5 s and another over 1.3 s shows that the latencies really spread from 0.3 to 1.5 s.
  EXPECT_LT(*low, 0.5) << "spread over the range";
  EXPECT_GT(*high, 1.3);
}

TEST(AdLoads, ComeOutAsTheUnitAndTheOddsSay) {
  // The third kind is a completion that brings a null ad and no error either. Callers have to cope
  // with it, so it is kept apart from a plain failure.
  enum class Kind { ad, error, neither };
  struct Case {
    const char* what;
    SimAdsSettings settings;
    std::string unit;
    Kind kind;
    AdErrorCode code;
  };
  // Starts from a quick fixed latency and lets the caller change a single setting, so each row
  // differs from a plain successful load in one respect.
  auto with = [](auto set) {
    SimAdsSettings s = fixed_latency(0.1);
    set(s);
    return s;
  };
  // The code column is read only for rows that expect an error; the others leave it zero. The unit
  // rows show that form and format are checked: an unknown but well-formed unit fills, while a
  // missing digit, a leading blank or another format's unit is refused.
  const Case cases[] = {
      {"the test unit", fixed_latency(0.1), kInterstitial, Kind::ad, {}},
      {"another well-formed unit", fixed_latency(0.1), "ca-app-pub-1234567890123456/0987654321", Kind::ad, {}},
      {"a unit number one digit short", fixed_latency(0.1), "ca-app-pub-3940256099942544/103317371", Kind::error,
       AdErrorCode::invalid_request},
      {"a unit with blanks", fixed_latency(0.1), " " + kInterstitial, Kind::error, AdErrorCode::invalid_request},
      {"the banner's test unit", fixed_latency(0.1), kBanner, Kind::error, AdErrorCode::invalid_request},
      {"no fill", with([](auto& s) { s.fill = 0.0; }), kInterstitial, Kind::error, AdErrorCode::no_fill},
      {"network errors", with([](auto& s) { s.network_error = 1.0; }), kInterstitial, Kind::error,
       AdErrorCode::network_error},
      {"invalid requests", with([](auto& s) { s.invalid_request = 1.0; }), kInterstitial, Kind::error,
       AdErrorCode::invalid_request},
      {"neither ad nor error", with([](auto& s) { s.empty = 1.0; }), kInterstitial, Kind::neither, {}},
  };
  for (const Case& c : cases) {
    AdWorld w(c.settings);
    auto l = w.interstitial(c.unit);
    ASSERT_TRUE(w.until([&] { return l->done; })) << c.what;
    // Runs on well past the completion so that a second call for the same load would be counted by
    // the check below.
    w.seconds(0.5);
    EXPECT_EQ(l->calls, 1) << c.what;
    switch (c.kind) {
      case Kind::ad:
        EXPECT_TRUE(l->ad && !l->error) << c.what;
        // The pointer is tested again because the expectation before it does not stop the test,
        // and a null ad would otherwise be dereferenced.
        EXPECT_TRUE(l->ad && l->ad->can_show()) << c.what;
        break;
      case Kind::error:
        EXPECT_FALSE(l->ad) << c.what;
        ASSERT_TRUE(l->error) << c.what;
        EXPECT_EQ(l->error->code, static_cast<int>(c.code)) << c.what << ": " << l->error->text();
        EXPECT_FALSE(l->error->message.empty());
        break;
      case Kind::neither: EXPECT_TRUE(!l->ad && !l->error) << c.what; break;
    }
  }
}

TEST(AdLoads, EveryFullScreenFormatServesItsOwnTestUnit) {
  AdWorld w;
  EXPECT_TRUE(w.loaded<engine::InterstitialAd>(&SimAds::load_interstitial, AdFormat::interstitial));
  EXPECT_TRUE(w.loaded<engine::RewardedAd>(&SimAds::load_rewarded, AdFormat::rewarded));
  EXPECT_TRUE(
      w.loaded<engine::RewardedInterstitialAd>(&SimAds::load_rewarded_interstitial, AdFormat::rewarded_interstitial));
  EXPECT_TRUE(w.loaded<engine::AppOpenAd>(&SimAds::load_app_open, AdFormat::app_open));
  // Requests are counted by format: four loads went out, but one of them was for a rewarded ad.
  EXPECT_EQ(w.ads.requests(AdFormat::rewarded), 1);
}

// The same seed fills the same requests; another seed, others.
TEST(AdLoads, FillOddsRepeatForASeed) {
  // Returns one flag per request in asking order, which makes two runs comparable entry by entry.
  // The world is built anew inside, so nothing carries over from one seed to the next.
  auto fills = [](std::uint64_t seed) {
    SimAdsSettings s = fixed_latency(0.0);
    s.fill = 0.5;
    s.seed = seed;
    AdWorld w(s);
    std::vector<std::shared_ptr<ads_testing::Loaded<engine::InterstitialAd>>> loads;
    // The results are kept through shared pointers, which the completions hold too, so an answer
    // has somewhere to go whenever it arrives.
    for (int i = 0; i < 100; ++i) loads.push_back(w.interstitial());
    w.seconds(0.1);
    std::vector<bool> out;
    for (const auto& l : loads) out.push_back(l->ad != nullptr);
    return out;
  };
  const auto first = fills(3);
  EXPECT_EQ(fills(3), first);
  EXPECT_NE(fills(4), first);
  const auto filled = std::count(first.begin(), first.end(), true);
  // With even odds 100 requests fill about 50 times with a standard deviation of 5, so 30 and 70
  // lie four deviations out. The check catches odds that are ignored, not small biases.
  EXPECT_GT(filled, 30);
  EXPECT_LT(filled, 70);
}

TEST(AdLoads, WaitForConsentAndThenGoOut) {
  // The start-up banners of a first run are asked for while the consent
  // question is on screen: they wait for the answer instead of failing.
  AdWorld w(fixed_latency(0.1), /*consent_given=*/false);
  auto before = w.interstitial();
  // One second is ten times the latency, so a load still open after it is waiting for consent and
  // not for the network.
  EXPECT_FALSE(w.until([&] { return before->done; }, 1.0));
  EXPECT_TRUE(w.world.log().contains("before consent was gathered"));
  w.give_consent();
  ASSERT_TRUE(w.until([&] { return before->done; }));
  EXPECT_TRUE(before->ad);
  // Once consent is there, a new load goes out directly, with no further call to gather it.
  auto after = w.interstitial();
  ASSERT_TRUE(w.until([&] { return after->done; }));
  EXPECT_TRUE(after->ad);
}

TEST(AdInitialization, CompletesWithAStatusOrWithNone) {
  // Odds of 0 and 1 leave nothing to chance, so both outcomes are certain. Initialization has to
  // complete either way; a failed one is told by a missing status or one without a ready adapter.
  for (const double fails : {0.0, 1.0}) {
    SimAdsSettings s;
    s.init_fail = fails;
    AdWorld w(s);
    bool done = false;
    bool status = false;
    w.ads.initialize([&](const engine::AdInitializationStatus* st) {
      done = true;
      // The order matters: the status may be null and its adapters may be empty, and each test
      // guards the one after it.
      status = st && !st->adapters.empty() && st->adapters.begin()->second.ready;
    });
    EXPECT_FALSE(done);
    ASSERT_TRUE(w.until([&] { return done; }, 1.0));
    EXPECT_EQ(status, fails == 0.0);
  }
}

// --- Full-screen ads -------------------------------------------------------------

TEST(FullScreenAds, OpenThenImpressionThenPaidAndCloseAfterTheCloseButtonAppears) {
  AdWorld w;
  auto ad = w.loaded<engine::InterstitialAd>(&SimAds::load_interstitial, AdFormat::interstitial);
  ASSERT_TRUE(ad);
  Events events;
  AdWorld::record(ad->events, events);
  ad->show();
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(ad->can_show()) << "an ad shows once";
  w.world.run_frame();  // the network opens it at the frame's end
  w.world.run_frame();  // the game hears of it at the next frame's start
  EXPECT_EQ(events, (Events{"opened", "impression", "paid"}));
  EXPECT_TRUE(w.ads.fullscreen_shown());
  EXPECT_EQ(w.ads.fullscreen_format(), AdFormat::interstitial);
  engine::Object* close = w.world.scene().find("AdClose");
  ASSERT_NE(close, nullptr);
  // The button's object exists from the opening on and is merely inactive, which is why the search
  // above finds it.
  EXPECT_FALSE(close->active_in_hierarchy());
  EXPECT_FALSE(w.ads.close_fullscreen()) << "not before its close button";
  // The ad has been up for about one frame, so this brings it to roughly 1.82 s, just short of the
  // 2 s its close button needs. The further 0.25 s bring it to about 2.07 s.
  w.seconds(1.8);
  EXPECT_FALSE(close->active_in_hierarchy());
  w.seconds(0.25);
  EXPECT_TRUE(close->active_in_hierarchy());
  EXPECT_TRUE(w.ads.close_fullscreen());
  // Closing takes the ad off the screen at once, but its event is queued: it goes out at the end
  // of the next frame and reaches the game at the start of the one after.
  EXPECT_FALSE(w.ads.fullscreen_shown());
  w.world.run_frame();
  EXPECT_EQ(events.size(), 3u) << "handed over at the end of the frame";
  w.world.run_frame();
  EXPECT_EQ(events, (Events{"opened", "impression", "paid", "closed"}));
  EXPECT_EQ(w.ads.shown_count(AdFormat::interstitial), 1);
}

TEST(FullScreenAds, HoldTheGameFromOpeningToCloseOnceTheGameAskedForThePause) {
  for (const bool pause : {true, false}) {
    SCOPED_TRACE(pause ? "pause asked for" : "no pause");
    AdWorld w;
    w.ads.set_ios_app_pause_on_background(pause);
    // A scale other than 1 would show up an ad that paused the game by setting the scale to 0 and
    // back to 1. The hold is separate from the scale.
    w.world.time().set_scale(0.5f);  // the game's own scale, which the ad leaves alone
    auto ad = w.loaded<engine::InterstitialAd>(&SimAds::load_interstitial, AdFormat::interstitial);
    ASSERT_TRUE(ad);
    ad->show();
    w.world.run_frame();  // it opens at the frame's end
    EXPECT_EQ(w.ads.holds_game_time(), pause);
    const double game_time = w.world.time().time();
    const double real_time = w.world.time().real_time();
    // The close button comes after 2 s of real time, held or not.
    w.seconds(2.05);
    // Exact comparison of the two times is meant: a held clock does not advance at all, and
    // without the pause it has moved on by about a second at half speed.
    EXPECT_EQ(w.world.time().time() == game_time, pause);
    EXPECT_EQ(w.world.time().scale(), 0.5f);
    ASSERT_TRUE(w.ads.close_fullscreen());
    EXPECT_FALSE(w.world.time().held());
    w.world.run_frame();
    EXPECT_GT(w.world.time().time(), game_time) << "the game goes on from the frame after the close";
    // Real time runs on through the hold: 2.05 s of waiting plus the one frame after the close,
    // give or take a frame for rounding up to whole frames.
    EXPECT_NEAR(w.world.time().real_time() - real_time, 2.05 + kFrame, kFrame);

    // An ad its owner ends while it is up lets go of the game too.
    auto next = w.loaded<engine::InterstitialAd>(&SimAds::load_interstitial, AdFormat::interstitial);
    ASSERT_TRUE(next);
    next->show();
    w.world.run_frame();
    EXPECT_EQ(w.world.time().held(), pause);
    // The owner's destroy is the second way for an ad to leave the screen. If the hold were
    // released only on a close, the game would stay frozen here.
    next->destroy();
    w.world.run_frame();
    EXPECT_FALSE(w.world.time().held());
  }
}

TEST(FullScreenAds, ShowsThatCannotOpenSayWhy) {
  struct Case {
    const char* what;
    SimAdsSettings settings;
    // Sets the scene; returns an ad it keeps on screen, if any.
    std::function<std::unique_ptr<engine::InterstitialAd>(AdWorld&, engine::InterstitialAd&)> before;
    AdErrorCode code;
  };
  SimAdsSettings failing = fixed_latency(0.1);
  failing.fail_show = 1.0;
  // Each row's function runs after the ad is loaded and before its show is tested. The third row
  // must hand back the other ad, since destroying it would clear the screen and let the tested
  // show succeed.
  const Case cases[] =
      {
          {"a second show", fixed_latency(0.1),
           [](AdWorld& w, engine::InterstitialAd& ad) -> std::unique_ptr<engine::InterstitialAd> {
             ad.show();
             // Past the two seconds, so that the close is accepted and the second show meets an
             // empty screen. It must fail for being a reuse, not for another ad in the way.
             w.seconds(2.2);
             w.ads.close_fullscreen();
             w.seconds(0.1);
             return nullptr;
           },
           AdErrorCode::ad_reused},
          {"a show in the background", fixed_latency(0.1),
           [](AdWorld& w, engine::InterstitialAd&) -> std::unique_ptr<engine::InterstitialAd> {
             w.ads.set_app_state(engine::AppState::background);
             return nullptr;
           },
           AdErrorCode::app_not_foreground},
          {"a show over another ad", fixed_latency(0.1),
           [](AdWorld& w, engine::InterstitialAd&) {
    auto other = w.loaded<engine::InterstitialAd>(&SimAds::load_interstitial, AdFormat::interstitial);
    other->show();
    w.seconds(0.1);
    return other;
           },
           AdErrorCode::internal_error},
          {"a show that fails", failing,
           [](AdWorld&, engine::InterstitialAd&) -> std::unique_ptr<engine::InterstitialAd> { return nullptr; },
           AdErrorCode::internal_error},
  };
  for (const Case& c : cases) {
    AdWorld w(c.settings);
    auto ad = w.loaded<engine::InterstitialAd>(&SimAds::load_interstitial, AdFormat::interstitial);
    ASSERT_TRUE(ad) << c.what;
    const auto other = c.before(w, *ad);
    Events events;
    // Wired after the scene is set, so the events of the first show in the reuse row are not
    // recorded and the list must stay empty.
    AdWorld::record(ad->events, events);
    std::optional<engine::AdError> error;
    int failures = 0;
    ad->on_failed_to_open = [&](const engine::AdError* e) {
      ++failures;
      // The error is copied out, so the checks do not depend on how long the pointer passed to the
      // callback stays good.
      if (e) error = *e;
    };
    // Read after the scene is set, because the reuse row has one successful show behind it by
    // then. The failed show must not add to the count.
    const int opened_before = w.ads.shown_count(AdFormat::interstitial);
    ad->show();
    EXPECT_EQ(failures, 0) << c.what << ": not inside the call";
    w.seconds(0.2);
    EXPECT_EQ(failures, 1) << c.what;
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(error->code, static_cast<int>(c.code)) << c.what << ": " << error->text();
    EXPECT_TRUE(events.empty()) << c.what;
    EXPECT_EQ(w.ads.shown_count(AdFormat::interstitial), opened_before) << c.what;
  }
}

TEST(FullScreenAds, ExpireAfterAnHourAndAppOpenAdsAfterFour) {
  struct Case {
    AdFormat format;
    double life;
  };
  for (const Case c : {Case{AdFormat::interstitial, 3600.0}, Case{AdFormat::rewarded, 3600.0},
                       Case{AdFormat::rewarded_interstitial, 3600.0}, Case{AdFormat::app_open, 14400.0}}) {
    AdWorld w;
    double now = 1000.0;
    // The clock replaces hours of waiting: it reads the variable by reference, so adding to it
    // ages the ad. It is set before the load so that the ad's age is counted on the same clock.
    // Waiting for the load still goes by the world's own time.
    w.ads.set_clock([&now] { return now; });
    std::unique_ptr<engine::FullScreenAd> ad;
    // The formats' show functions differ, as the rewarded ones take a callback, so the call is
    // bound here while the ad itself is held through its base class.
    std::function<void()> show;
    switch (c.format) {
      case AdFormat::interstitial: {
        auto a = w.loaded<engine::InterstitialAd>(&SimAds::load_interstitial, c.format);
        // The raw pointer stays good after the move below, since moving a unique_ptr hands over
        // ownership and leaves the object where it is.
        show = [p = a.get()] { p->show(); };
        ad = std::move(a);
        break;
      }
      case AdFormat::rewarded: {
        auto a = w.loaded<engine::RewardedAd>(&SimAds::load_rewarded, c.format);
        show = [p = a.get()] { p->show({}); };
        ad = std::move(a);
        break;
      }
      case AdFormat::rewarded_interstitial: {
        auto a = w.loaded<engine::RewardedInterstitialAd>(&SimAds::load_rewarded_interstitial, c.format);
        show = [p = a.get()] { p->show({}); };
        ad = std::move(a);
        break;
      }
      default: {
        auto a = w.loaded<engine::AppOpenAd>(&SimAds::load_app_open, c.format);
        show = [p = a.get()] { p->show(); };
        ad = std::move(a);
        break;
      }
    }
    ASSERT_TRUE(ad);
    // For an hour's life the clock goes from 1000 to 4599, where the ad may still be shown, and
    // then to 4600, where it may not. An ad whose age equals its life has expired.
    now += c.life - 1.0;
    EXPECT_TRUE(ad->can_show()) << ad_format_name(c.format);
    now += 1.0;
    EXPECT_FALSE(ad->can_show()) << ad_format_name(c.format);
    std::optional<int> code;
    // Three outcomes stay apart: no value if the callback never ran, -1 if it ran without an
    // error, otherwise the error's code.
    ad->on_failed_to_open = [&](const engine::AdError* e) { code = e ? e->code : -1; };
    show();
    w.seconds(0.1);
    EXPECT_EQ(code, static_cast<int>(AdErrorCode::not_ready)) << ad_format_name(c.format);
    EXPECT_FALSE(w.ads.fullscreen_shown());
  }
}

TEST(FullScreenAds, ADestroyedAdIsNeverHeardFromAgain) {
  AdWorld w;
  auto ad = w.loaded<engine::InterstitialAd>(&SimAds::load_interstitial, AdFormat::interstitial);
  Events events;
  AdWorld::record(ad->events, events);
  ad->show();
  w.world.run_frame();  // opened and counted, its events on their way
  EXPECT_TRUE(w.ads.fullscreen_shown());
  // The ad goes between the opening and the delivery of its events, so the queued events must be
  // dropped with it. Their callbacks write through an object that is gone.
  ad.reset();
  w.seconds(0.5);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(w.ads.fullscreen_shown()) << "it leaves the screen with it";
}

// A component of the game that counts the keys it hears.
struct KeyWatcher : engine::Component {
  int presses = 0;
  void update() override {
    // Counts the frame a key goes down and not the frames it is held, so one press adds one.
    // Escape and the gamepad's B are watched because they also close the ad.
    for (auto k : {engine::Key::space, engine::Key::escape, engine::Key::up}) presses += input().went_down(k) ? 1 : 0;
    presses += input().gamepad_went_down(engine::GamepadButton::b) ? 1 : 0;
  }
};

TEST(FullScreenAds, EscapeTheGamepadsBOrATapCloseItAndTheGameUnderneathHearsNothing) {
  struct Case {
    const char* what;
    std::function<void(engine::World&)> close;
  };
  const Case cases[] = {
      {"Escape", [](engine::World& w) { w.input().key_event(engine::Key::escape, true); }},
      {"the gamepad's B", [](engine::World& w) { w.input().gamepad_button_event(engine::GamepadButton::b, true); }},
  };
  for (const Case& c : cases) {
    AdWorld w;
    std::vector<std::function<void()>> input;  // fed in the next frame, as from the window
    // Feeding input from a frame hook puts the events inside a frame, where the ad and the game's
    // components then compete for them.
    w.world.add_frame_hook([&] {
      for (auto& f : input) f();
      input.clear();
    });
    // One frame for the press and one for letting go, so that the next press of the same key
    // counts as going down again.
    auto press = [&](std::function<void(engine::World&)> f) {
      input.push_back([&w, f] { f(w.world); });
      w.world.run_frame();
      input.push_back([&w] { w.world.input().release_all(); });
      w.world.run_frame();
    };
    // Down and up fall in separate frames, so the interface sees a press first and a release after
    // it, as with a real finger.
    auto tap = [&](engine::Vec2 at) {
      input.push_back([&w, at] { w.world.input().pointer_down(0, at); });
      w.world.run_frame();
      input.push_back([&w, at] { w.world.input().pointer_up(0, at); });
      w.world.run_frame();
    };
    // The game: a button over the whole screen and a component hearing keys.
    engine::Object& canvas = w.world.scene().create("Canvas");
    canvas.add_component<engine::UiCanvas>();
    canvas.add_component<engine::UiRect>();
    // The button covers the canvas, so a tap in the middle of the screen lands on it unless the ad
    // takes the tap first.
    engine::Object& play = w.world.scene().create("Play", &canvas);
    play.add_component<engine::UiRect>().stretch();
    play.add_component<engine::UiImage>();
    int clicks = 0;
    play.add_component<engine::UiButton>().on_click.add([&] { ++clicks; });
    auto& keys = w.world.scene().create("Keys").add_component<KeyWatcher>();

    auto ad = w.loaded<engine::InterstitialAd>(&SimAds::load_interstitial, AdFormat::interstitial);
    Events events;
    AdWorld::record(ad->events, events);
    ad->show();
    w.seconds(0.1);
    press([](engine::World& world) { world.input().key_event(engine::Key::space, true); });
    // About 0.15 s into the ad the close button is still far off, so the closing key is swallowed:
    // it neither closes the ad nor reaches the game.
    press(c.close);  // before its close button: the ad stays
    tap({640.0f, 360.0f});
    // One more frame, since the click on the ad is handed over at the start of a later frame than
    // the one it happened in.
    w.world.run_frame();
    EXPECT_TRUE(w.ads.fullscreen_shown()) << c.what;
    EXPECT_EQ(keys.presses, 0) << c.what;
    EXPECT_EQ(clicks, 0) << c.what;
    EXPECT_THAT(events, testing::Contains("clicked")) << c.what << ": a tap on the ad is a click on it";

    // With the frames already spent this goes beyond the two seconds the close button takes.
    w.seconds(2.0);
    press(c.close);
    EXPECT_FALSE(w.ads.fullscreen_shown()) << c.what;
    // The key that closes the ad goes down in a frame in which the ad is up, and the game must not
    // see it in that frame or the next.
    EXPECT_EQ(keys.presses, 0) << c.what << ": the key that closed it is the ad's";
    press([](engine::World& world) { world.input().key_event(engine::Key::space, true); });
    tap({640.0f, 360.0f});
    // The same press and tap now count once each, which also proves that the zeros above came from
    // the ad and not from a watcher or button that hears nothing.
    EXPECT_EQ(keys.presses, 1) << c.what;
    EXPECT_EQ(clicks, 1) << c.what;
  }
}

// A thumb held on the throttle when an ad comes up lets go of it: the game's
// button is released, not clicked, and not held on behind the ad.
TEST(FullScreenAds, AFingerHeldOnTheGameLetsGoWhenAnAdCoversIt) {
  AdWorld w;
  engine::Object& canvas = w.world.scene().create("Canvas");
  canvas.add_component<engine::UiCanvas>();
  canvas.add_component<engine::UiRect>();
  engine::Object& accelerate = w.world.scene().create("Accelerate", &canvas);
  accelerate.add_component<engine::UiRect>().place({1, 1}, {150, 150});
  accelerate.add_component<engine::UiImage>();
  auto& button = accelerate.add_component<engine::UiButton>();
  Events heard;
  button.on_release.add([&] { heard.push_back("release"); });
  button.on_click.add([&] { heard.push_back("click"); });
  auto ad = w.loaded<engine::InterstitialAd>(&SimAds::load_interstitial, AdFormat::interstitial);
  // The point is 80 pixels from the right and bottom edges of the 1280x720 window. The check after
  // the next frame makes sure that it really hits the button.
  w.world.input().pointer_down(5, {1200.0f, 640.0f});
  w.world.run_frame();
  ASSERT_TRUE(button.pressed());
  ad->show();
  w.seconds(0.1);
  EXPECT_FALSE(button.pressed());
  // The release without a click is the point: a control held down stops, but an ad coming up must
  // not set off the button's action.
  EXPECT_EQ(heard, (Events{"release"}));
  w.world.input().pointer_up(5, {1200.0f, 640.0f});  // the finger itself lifts later
  w.seconds(0.1);
  // The finger was taken from the button when the ad came, so lifting it later must not bring a
  // second release or a click.
  EXPECT_EQ(heard, (Events{"release"}));
}

TEST(RewardedAds, EarnTheirRewardOnlyAtTheEndOfTheCountdown) {
  SimAdsSettings s = fixed_latency();
  s.reward_seconds = 3.0;
  AdWorld w(s);
  engine::UiText* countdown = nullptr;
  // Shows the ad, runs six frames so that it is open and laid out, then looks up the countdown
  // text. It is looked up for each ad, so the pointer belongs to what is on screen now.
  auto watch = [&](engine::RewardedAd& ad, Events& events) {
    AdWorld::record(ad.events, events);
    ad.show([&events](const engine::AdReward& r) { events.push_back(fmt::format("reward {} {}", r.type, r.amount)); });
    w.seconds(0.1);
    countdown = w.world.scene().find("AdCountdown")->get_component<engine::UiText>();
  };

  // Closed after its close button came, before the end: nothing earned.
  auto early = w.loaded<engine::RewardedAd>(&SimAds::load_rewarded, AdFormat::rewarded);
  Events early_events;
  watch(*early, early_events);
  // The remaining time is rounded up: about 2.9 s left still reads 3, and after 2.2 s more about
  // 0.7 s left reads 1.
  EXPECT_EQ(countdown->text, "Reward in 3 s");
  EXPECT_TRUE(countdown->object().active_in_hierarchy());
  w.seconds(2.2);
  EXPECT_EQ(countdown->text, "Reward in 1 s");
  ASSERT_TRUE(w.ads.close_fullscreen());
  // Runs past the point where the three seconds would have ended, so a countdown that went on
  // after the close would show up as a reward.
  w.seconds(2.0);
  EXPECT_EQ(early_events, (Events{"opened", "impression", "paid", "closed"}));

  // Watched to the end: the reward comes, then the close.
  auto full = w.loaded<engine::RewardedAd>(&SimAds::load_rewarded, AdFormat::rewarded);
  Events full_events;
  watch(*full, full_events);
  // Together with the 0.1 s in the helper this makes 2.95 s, just before the end of the countdown.
  // Another 0.1 s crosses it.
  w.seconds(2.85);
  EXPECT_EQ(full_events, (Events{"opened", "impression", "paid"}));
  w.seconds(0.1);
  EXPECT_EQ(full_events, (Events{"opened", "impression", "paid", "reward coins 10"}));
  EXPECT_EQ(countdown->text, "Reward earned");
  ASSERT_TRUE(w.ads.close_fullscreen());
  w.seconds(0.1);
  EXPECT_EQ(full_events.back(), "closed");
  // Both ads count as shown, including the one closed without a reward.
  EXPECT_EQ(w.ads.shown_count(AdFormat::rewarded), 2);
}

TEST(RewardedInterstitials, BeginWithAnIntroductionThatCanBeSkipped) {
  SimAdsSettings s = fixed_latency();
  s.reward_seconds = 2.0;
  AdWorld w(s);
  // The ad is returned because the caller has to keep it: it leaves the screen as soon as its
  // owner drops it.
  auto show = [&](Events& events) {
    auto ad =
        w.loaded<engine::RewardedInterstitialAd>(&SimAds::load_rewarded_interstitial, AdFormat::rewarded_interstitial);
    AdWorld::record(ad->events, events);
    ad->show([&events](const engine::AdReward&) { events.push_back("reward"); });
    w.seconds(0.1);
    return ad;
  };

  Events skipped;
  auto first = show(skipped);
  engine::Object* intro = w.world.scene().find("AdIntro");
  ASSERT_NE(intro, nullptr);
  EXPECT_TRUE(intro->active_in_hierarchy());
  EXPECT_EQ(w.world.scene().find("AdIntroCountdown")->get_component<engine::UiText>()->text, "The ad starts in 3");
  w.world.scene().find("AdSkip")->get_component<engine::UiButton>()->simulate_click();
  w.seconds(0.1);
  EXPECT_FALSE(w.ads.fullscreen_shown());
  // Opening is reported for the introduction already, while impression and payment wait until the
  // ad itself starts. That is why a skipped ad has an opening and a close and nothing between.
  EXPECT_EQ(skipped, (Events{"opened", "closed"})) << "no impression, no reward";

  Events watched;
  auto second = show(watched);
  w.seconds(3.0);
  // The object found during the first ad is used again here, so this also relies on the
  // introduction being kept and reused from ad to ad.
  EXPECT_FALSE(intro->active_in_hierarchy());
  // At 3.1 s the introduction's three seconds are over and the ad has begun. No reward yet,
  // although more than the two seconds it takes have passed since the opening: that countdown
  // starts after the introduction.
  EXPECT_EQ(watched, (Events{"opened", "impression", "paid"}));
  w.seconds(2.1);
  EXPECT_EQ(watched, (Events{"opened", "impression", "paid", "reward"}));
}

// --- Banners ------------------------------------------------------------------

TEST(Banners, ShowOnceLoadedHideAndGoAsTheirSlotSays) {
  AdWorld w;
  EXPECT_EQ(w.ads.banner_state(1), SimAds::BannerState::absent);
  auto view = w.ads.create_banner(kBanner, BannerSize::banner(), BannerPosition::top);
  view->slot = 1;
  Events events;
  AdWorld::record(view->events, events);
  int loaded = 0;
  view->on_loaded = [&] { events.push_back("loaded"), ++loaded; };
  // A view that exists but has no ad yet is hidden; absent is kept for slots that no view carries.
  EXPECT_EQ(w.ads.banner_state(1), SimAds::BannerState::hidden);
  view->load(AdRequest{});
  // Less than the half-second latency, so the load is still on its way.
  w.seconds(0.3);
  EXPECT_EQ(w.ads.banner_state(1), SimAds::BannerState::hidden) << "loading";
  ASSERT_TRUE(w.until([&] { return loaded == 1; }));
  // The loaded event comes first, and the impression follows once the banner is on screen, so one
  // more frame is needed before it is heard.
  w.world.run_frame();
  EXPECT_EQ(w.ads.banner_state(1), SimAds::BannerState::shown);
  EXPECT_EQ(events, (Events{"loaded", "impression", "paid"}));
  EXPECT_TRUE(w.world.scene().find("AdNetwork")->active_in_hierarchy());

  view->hide();
  EXPECT_EQ(w.ads.banner_state(1), SimAds::BannerState::hidden);
  view->show();
  w.seconds(0.1);
  EXPECT_EQ(w.ads.banner_state(1), SimAds::BannerState::shown);
  // Hiding and showing again brings back the same ad, and an impression belongs to the ad, not to
  // the appearance. Only the new load below earns another.
  EXPECT_EQ(events.size(), 3u) << "one impression per loaded ad";
  EXPECT_EQ(w.ads.shown_count(AdFormat::banner), 1);

  view->load(AdRequest{});  // a fresh ad: a fresh impression
  w.seconds(0.7);
  EXPECT_EQ(events, (Events{"loaded", "impression", "paid", "loaded", "impression", "paid"}));

  view.reset();
  EXPECT_EQ(w.ads.banner_state(1), SimAds::BannerState::absent);
  // The slot is empty as soon as the view is gone, but the canvas is switched off during a frame,
  // so one has to run first.
  w.world.run_frame();
  EXPECT_FALSE(w.world.scene().find("AdNetwork")->active_self()) << "nothing on the ad canvas: it is off";
}

TEST(Banners, AHiddenBannerMakesItsImpressionWhenItFirstAppears) {
  AdWorld w;
  auto view = w.ads.create_banner(kBanner, BannerSize::banner(), BannerPosition::bottom);
  Events events;
  AdWorld::record(view->events, events);
  view->on_loaded = [&] { events.push_back("loaded"); };
  view->hide();
  view->load(AdRequest{});
  w.seconds(1.0);
  // Hiding does not hold up the load: the ad arrives and is reported, but nobody has seen it, so
  // no impression and no payment.
  EXPECT_EQ(events, (Events{"loaded"}));
  view->show();
  w.seconds(0.1);
  EXPECT_EQ(events, (Events{"loaded", "impression", "paid"}));
}

TEST(Banners, AFailedLoadSaysWhyAndAViewGoneBeforeItsAdHearsNothing) {
  SimAdsSettings s = fixed_latency();
  s.fill = 0.0;
  AdWorld w(s);
  auto view = w.ads.create_banner(kBanner, BannerSize::banner(), BannerPosition::top);
  std::optional<int> code;
  view->on_load_failed = [&](const engine::AdError& e) { code = e.code; };
  view->load(AdRequest{});
  w.seconds(0.7);
  EXPECT_EQ(code, static_cast<int>(AdErrorCode::no_fill));

  // A second world is needed because the first one never fills a request, and this half needs an
  // ad that would have come.
  AdWorld ok;
  auto gone = ok.ads.create_banner(kBanner, BannerSize::banner(), BannerPosition::top);
  bool heard = false;
  gone->on_loaded = [&] { heard = true; };
  gone->load(AdRequest{});
  // Destroyed with the load in flight. The second that follows is twice the latency, long enough
  // for the answer to arrive and find no view.
  gone->destroy();
  ok.seconds(1.0);
  EXPECT_FALSE(heard);
  EXPECT_TRUE(ok.ads.banners().empty());
}

// Window pixels of banner view `id`, as laid out.
engine::UiBox drawn_box(engine::World& world, int id) {
  // Views are numbered from 1 in the order they were made. One that is missing or not active gives
  // an empty box, which fails the size checks instead of crashing the test.
  engine::Object* o = world.scene().find(fmt::format("AdBanner{}", id));
  if (!o || !o->active_in_hierarchy()) return {};
  // Boxes are laid out in canvas units; the canvas scale turns them into window pixels.
  const float scale = o->get_component_in_parent<engine::UiCanvas>()->scale();
  const engine::UiBox b = o->get_component<engine::UiRect>()->box();
  return engine::UiBox{b.min * scale, b.max * scale};
}

TEST(Banners, AreDrawnAtTheirSizeInDpAndTheirPlace) {
  AdWorld w;
  // One dp is about 1.752 pixels, so a 320x50 banner is about 560.6 by 87.6 pixels. Centred at the
  // top it starts at (1280 - 560.6) / 2, about 359.7.
  const float dp = 720.0f / 411.0f;  // a 1280x720 window is 411 dp high
  struct Case {
    BannerPosition position;
    BannerSize size;
    engine::Vec2 min;  // window pixels
    engine::Vec2 size_px;
  };
  const engine::Vec2 banner = engine::Vec2(320, 50) * dp;
  const engine::Vec2 mrect = engine::Vec2(300, 250) * dp;
  const Case cases[] = {
      {BannerPosition::top, BannerSize::banner(), {(1280 - banner.x) / 2, 0}, banner},
      {BannerPosition::bottom, BannerSize::banner(), {(1280 - banner.x) / 2, 720 - banner.y}, banner},
      {BannerPosition::top_left, BannerSize::banner(), {0, 0}, banner},
      {BannerPosition::top_right, BannerSize::banner(), {1280 - banner.x, 0}, banner},
      {BannerPosition::bottom_left, BannerSize::medium_rectangle(), {0, 720 - mrect.y}, mrect},
      {BannerPosition::bottom_right, BannerSize::banner(), {1280 - banner.x, 720 - banner.y}, banner},
      {BannerPosition::center, BannerSize::leaderboard(), engine::Vec2(640, 360) - engine::Vec2(728, 90) * dp * 0.5f,
       engine::Vec2(728, 90) * dp},
  };
  // The views are kept to the end of the test, since a dropped view takes its banner off the
  // screen. Some banners overlap, which does not matter for their boxes.
  std::vector<std::unique_ptr<engine::BannerView>> views;
  for (const Case& c : cases) {
    views.push_back(w.ads.create_banner(kBanner, c.size, c.position));
    views.back()->load(AdRequest{});
  }
  w.seconds(1.0);
  w.world.ui().layout();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const engine::UiBox b = drawn_box(w.world, static_cast<int>(i) + 1);
    EXPECT_NEAR(b.min.x, cases[i].min.x, 0.5f) << "banner " << i;
    EXPECT_NEAR(b.min.y, cases[i].min.y, 0.5f) << "banner " << i;
    EXPECT_NEAR(b.size().x, cases[i].size_px.x, 0.5f) << "banner " << i;
    EXPECT_NEAR(b.size().y, cases[i].size_px.y, 0.5f) << "banner " << i;
  }
}

TEST(Banners, AdaptiveSizesAreKnownOnceLoaded) {
  AdWorld w;
  struct Case {
    BannerSize asked;
    int width, height;  // dp, once loaded: at most 15% of the 411 dp screen high
  };
  // The window is 1280 / 1.752 = 730.7 dp wide, given as 730, and 15% of 411 is 61.65, given as
  // 62. At 320 wide the height is 50, below that limit. The last row is a fixed size and comes out
  // as asked.
  for (const Case c :
       {Case{BannerSize::anchored_adaptive_full_width(), 730, 62}, Case{BannerSize::anchored_adaptive(500), 500, 62},
        Case{BannerSize::anchored_adaptive(320), 320, 50}, Case{BannerSize::full_banner(), 468, 60}}) {
    auto view = w.ads.create_banner(kBanner, c.asked, BannerPosition::bottom);
    // Until the ad is there an adaptive view reports a height of 0, so a layout must not rely on
    // it before the load is done.
    if (c.asked.adaptive) { EXPECT_EQ(view->size().height, 0); }
    view->load(AdRequest{});
    w.seconds(0.6);
    EXPECT_EQ(view->size().width, c.width);
    EXPECT_EQ(view->size().height, c.height);
  }
}

TEST(Banners, ACollapsibleBannerOpensLargerOncePerRequestIdAndCollapses) {
  AdWorld w;
  auto view = w.ads.create_banner(kBanner, BannerSize::banner(), BannerPosition::bottom);
  view->slot = 0;
  AdRequest request;
  // The request id can be any text, here simply the unit's. It decides whether the banner opens
  // large: an id that has been used before leaves it collapsed.
  request.extras = {{"collapsible", "bottom"}, {"collapsible_request_id", kBanner}};
  view->load(request);
  w.seconds(0.6);
  w.world.ui().layout();
  const float dp = 720.0f / 411.0f;
  EXPECT_TRUE(w.ads.banners().at(0).expanded);
  // Far more than the 50 dp of the plain banner, so the opened state cannot be mistaken for it.
  EXPECT_GT(drawn_box(w.world, 1).size().y, 200 * dp);
  EXPECT_NEAR(drawn_box(w.world, 1).max.y, 720.0f, 0.5f) << "it opens upwards from the bottom";
  engine::Object* collapse = w.world.scene().find("AdCollapse");
  ASSERT_NE(collapse, nullptr);
  collapse->get_component<engine::UiButton>()->simulate_click();
  // The click changes the state at once, but the box is stale until the layout runs again.
  w.world.ui().layout();
  EXPECT_FALSE(w.ads.banners().at(0).expanded);
  EXPECT_NEAR(drawn_box(w.world, 1).size().y, 50 * dp, 0.5f);
  w.world.run_frame();
  // The button is removed during a frame and not inside its own click, hence the frame before the
  // search.
  EXPECT_EQ(w.world.scene().find("AdCollapse"), nullptr);

  view->load(request);  // the same request id: it stays collapsed
  w.seconds(0.6);
  EXPECT_FALSE(w.ads.banners().at(0).expanded);
  request.extras["collapsible_request_id"] = "another";
  view->load(request);
  w.seconds(0.6);
  EXPECT_TRUE(w.ads.banners().at(0).expanded);
  EXPECT_TRUE(w.ads.collapse_banner(0));
}

TEST(Banners, EachViewsTextureIsMadeOnceHoweverOftenItIsDrawn) {
  AdWorld w;
  // Has the renderer keep the overlay's quads, which the last check counts.
  w.world.renderer().set_collect_overlay(true);
  auto top = w.ads.create_banner(kBanner, BannerSize::banner(), BannerPosition::top);
  auto low = w.ads.create_banner(kBanner, BannerSize::medium_rectangle(), BannerPosition::bottom_left);
  top->load(AdRequest{});
  low->load(AdRequest{});
  w.seconds(1.0);
  const engine::TextureRef texture = w.world.scene().find("AdBanner1")->get_component<engine::UiImage>()->texture;
  ASSERT_TRUE(texture);
  // Pointer and version together show that the texture was neither replaced nor written again by
  // hiding, showing and a fresh load.
  const std::uint64_t version = texture->version;
  top->hide();
  w.seconds(0.2);
  top->show();
  top->load(AdRequest{});
  w.seconds(1.0);
  EXPECT_EQ(w.ads.textures_made(), 2);
  EXPECT_EQ(w.world.scene().find("AdBanner1")->get_component<engine::UiImage>()->texture, texture);
  EXPECT_EQ(texture->version, version);
  const auto& quads = w.world.renderer().overlay().quads;
  // The banner is drawn with exactly one quad in the frame: none would mean it is not on screen,
  // two that it is drawn twice.
  EXPECT_EQ(std::count_if(quads.begin(), quads.end(), [&](const auto& q) { return q.texture == texture; }), 1);
}

TEST(AdCanvas, IsOffWhileNothingIsOnItAndOutlivesSceneLoads) {
  AdWorld w;
  w.world.scene().set_scene_list({{"A", [](engine::Scene&) {}}, {"B", [](engine::Scene&) {}}});
  w.world.scene().load_now("A");
  EXPECT_EQ(w.world.scene().find("AdNetwork"), nullptr) << "nothing is made before something shows";
  auto view = w.ads.create_banner(kBanner, BannerSize::banner(), BannerPosition::top);
  view->load(AdRequest{});
  w.seconds(1.0);
  engine::Object* canvas = w.world.scene().find("AdNetwork");
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->get_component<engine::UiCanvas>()->sort_order, SimAds::kCanvasOrder);
  w.world.scene().load("B");
  w.seconds(0.1);
  // Comparing the pointers shows that it is the very same canvas and not one rebuilt in the new
  // scene, which would also go by this name.
  EXPECT_EQ(w.world.scene().find("AdNetwork"), canvas);
  EXPECT_TRUE(w.world.scene().find("AdBanner1")->active_in_hierarchy());
  view->hide();
  w.world.run_frame();
  EXPECT_FALSE(canvas->active_self());
}

// --- The app's life -------------------------------------------------------------

struct AppWindow : engine::Window {
  void poll_events(engine::Input&) override {}
  void present() override {}
  glm::ivec2 size() const override { return {1280, 720}; }
  // Polling does nothing in this window, so events come only when a test sends them, at a moment
  // it chooses.
  void send(engine::AppEvent e) { emit(e); }
};

TEST(AppState, TheWindowsFocusAndMinimiseEventsReachTheSignalAtTheNextFrame) {
  // The world is put together by hand because AdWorld offers no way to bring one's own window,
  // which is what sends the events here.
  engine::World world;
  world.log().set_echo(false);
  auto& window = world.install_service<engine::Window>(std::make_unique<AppWindow>());
  engine::install_sim_ads(world);
  auto& ads = *world.find<SimAds>();
  ads.raise_ad_events_on_main_thread(true);
  std::vector<std::string> heard;
  ads.app_state_changed.add([&](engine::AppState s) {
    // A question mark is added when the signal comes off the main thread, so the final comparison
    // checks the thread as well as the states.
    heard.push_back(std::string(engine::app_state_name(s)) + (world.main_thread().on_main_thread() ? "" : "?"));
  });
  window.send(engine::AppEvent::background);
  EXPECT_TRUE(heard.empty());
  // The state itself changes inside the event, while the listeners are told a frame later. Code
  // that asks and code that listens may therefore disagree for a moment.
  EXPECT_EQ(ads.app_state(), engine::AppState::background);
  world.run_frame();
  world.run_frame();
  window.send(engine::AppEvent::foreground);
  // Quitting is not a change of state: nothing may be added to the list and the app still counts
  // as in the foreground.
  window.send(engine::AppEvent::quit);
  world.run_frame();
  world.run_frame();
  EXPECT_EQ(heard, (std::vector<std::string>{"Background", "Foreground"}));
  EXPECT_EQ(ads.app_state(), engine::AppState::foreground);
}

// A session of loads and shows repeats frame for frame.
TEST(AdSession, RepeatsExactlyForASeed) {
  // Builds its world, ads and log from nothing on each call, so two calls have just the seeds and
  // settings in common.
  auto session = [] {
    SimAdsSettings s;
    s.fill = 0.7;
    s.fail_show = 0.3;
    engine::WorldConfig config;
    config.seed = 11;
    AdWorld w(s, true, config);
    Events log;
    // Keeps the ads alive after their completion, as a dropped ad would leave the screen and
    // report nothing more. Declared after the world, they are destroyed before it.
    std::vector<std::unique_ptr<engine::InterstitialAd>> held;
    for (int i = 0; i < 12; ++i) {
      w.ads.load_interstitial(kInterstitial, AdRequest{}, [&, i](auto ad, auto error) {
        // The frame number makes the comparison strict: a load that comes one frame later changes
        // the text. A completion without an error is logged as -1.
        log.push_back(fmt::format("{} load {} {}", w.world.time().frame(), i, error ? error->code : -1));
        if (!ad) return;
        ad->on_failed_to_open = [&log, &w](const engine::AdError*) {
          log.push_back(fmt::format("{} failed", w.world.time().frame()));
        };
        ad->events.on_paid = [&log, &w](const engine::AdValue& v) {
          log.push_back(fmt::format("{} paid {}", w.world.time().frame(), v.micros));
        };
        ad->show();
        held.push_back(std::move(ad));
      });
      // Loads take at least 0.3 s, so an ad that opens in this round has been up for 1.8 s at most
      // and the close is refused until the next round. A show in between finds the screen taken
      // and fails, which puts that path in the log too.
      w.seconds(2.1);
      w.ads.close_fullscreen();
    }
    w.seconds(3.0);
    return log;
  };
  const Events first = session();
  // The twelve loads give twelve lines, so a longer log means that shows were paid or failed as
  // well and the comparison covers them.
  EXPECT_GT(first.size(), 12u);
  EXPECT_EQ(session(), first);
}

}  // namespace
