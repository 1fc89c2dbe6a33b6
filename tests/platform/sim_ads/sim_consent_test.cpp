// The consent service: asked once with a real panel, the answer kept in the
// store, and what each answer means for the ads.
#include "ad_world.h"

#include "platform/input.h"
#include "platform/script.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "support/temp_dir.h"

namespace {

using ads_testing::AdWorld;
using engine::AdConsent;
using engine::ConsentAnswer;
using engine::SimConsent;

// A run of the game on a data folder, with the consent question answered
// as `answer` says.
struct GameRun {
  GameRun(const std::filesystem::path& dir, ConsentAnswer answer) {
    world.log().set_echo(false);
    // The file-backed store goes in before the backends, so consent that they look up or record
    // through the world's store is in `dir` for a later GameRun on the same folder.
    world.set_store(
        std::make_unique<engine::Store>(engine::open_sqlite_store(dir / "store.db", world.log()), world.log()));
    engine::install_headless_backends(world, ads_testing::backends(ads_testing::fixed_latency(), answer));
  }
  // Gathers consent; returns how often the completion ran, and its error.
  std::pair<int, std::optional<std::string>> gather(const std::string& script = "") {
    // The completion writes into these locals through references, so it has to run before gather()
    // returns; the frames below give it that time.
    int calls = 0;
    std::optional<std::string> error;
    consent().gather([&](std::optional<std::string> e) {
      ++calls;
      error = e;
    });
    // No frame has run yet, so a completion called directly from the service would already show
    // here as 1.
    EXPECT_EQ(calls, 0) << "never inside gather()";
    if (!script.empty()) {
      engine::ScriptRunner runner(world);
      engine::add_ui_script_commands(runner);
      EXPECT_TRUE(runner.load_text(script)) << runner.error();
      // The world must go on after the script's last line: the frames below, and those some tests
      // run afterwards, still need it.
      runner.set_quit_when_done(false);
      // The limit of 600 frames turns a script that waits for something that never comes into a
      // failed expectation instead of a hang.
      for (int i = 0; i < 600 && !runner.finished(); ++i) {
        runner.tick();
        world.run_frame();
      }
      EXPECT_TRUE(runner.finished() && !runner.failed());
    }
    // Without a script these are the only frames run, so a stored or preset answer must arrive
    // within them. The count is read at the end, so a completion that ran twice would show as 2.
    for (int i = 0; i < 60; ++i) world.run_frame();
    return {calls, error};
  }
  SimConsent& consent() { return *world.find<SimConsent>(); }
  engine::World world;
};

TEST(Consent, IsAskedOnTheFirstRunAndRememberedAfterwards) {
  testing_support::TempDir dir;
  {
    // The inner scope ends the first run, closing its world and store, before the second one opens
    // the same folder.
    GameRun first(dir.path(), ConsentAnswer::ask);
    EXPECT_FALSE(first.consent().can_request_ads());
    EXPECT_EQ(first.consent().status(), AdConsent::Status::unknown);
    // The wait is in real time because game time stands still while the panel is up.
    const auto [calls, error] = first.gather(
        "wait-real 0.3\n"
        "expect shown ConsentAccept\n"
        "expect shown ConsentDecline\n"
        "click ConsentAccept\n"
        "expect hidden ConsentAccept\n");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(error);
    EXPECT_EQ(first.consent().forms_shown(), 1);
    EXPECT_TRUE(first.consent().can_request_ads());
    EXPECT_FALSE(first.consent().non_personalized());
    // An answered form is hidden, not destroyed: find() still returns the object, now inactive.
    EXPECT_FALSE(first.world.scene().find("ConsentForm")->active_self()) << "its canvas goes too";
  }
  // The second run is again set to ask, so only the stored answer can keep the form away.
  GameRun second(dir.path(), ConsentAnswer::ask);
  EXPECT_EQ(second.world.store().get_string(SimConsent::kStoreKey), "accepted");
  EXPECT_TRUE(second.consent().can_request_ads()) << "at once, before any refresh";
  EXPECT_EQ(second.consent().status(), AdConsent::Status::obtained);
  // No script is passed, so a form that did appear would stay unanswered and the completion would
  // not be counted.
  const auto [calls, error] = second.gather();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(error);
  EXPECT_EQ(second.consent().forms_shown(), 0);
  // Unlike in the first run, where it was left inactive, the form was never created here.
  EXPECT_EQ(second.world.scene().find("ConsentForm"), nullptr);
}

TEST(Consent, ADeclineStillLetsAdsBeRequestedButNotPersonalised) {
  testing_support::TempDir dir;
  GameRun run(dir.path(), ConsentAnswer::ask);
  run.gather("wait-real 0.3\nclick ConsentDecline\n");
  EXPECT_TRUE(run.consent().can_request_ads());
  EXPECT_TRUE(run.consent().non_personalized());
  EXPECT_EQ(run.world.store().get_string(SimConsent::kStoreKey), "declined");

  auto& ads = *run.world.find<engine::SimAds>();
  // Declared after `run`, so the ad is destroyed before the world it came from.
  std::unique_ptr<engine::InterstitialAd> ad;
  ads.load_interstitial(engine::test_unit_id(engine::AdFormat::interstitial), {},
                        [&](auto a, auto) { ad = std::move(a); });
  for (int i = 0; i < 60 && !ad; ++i) run.world.run_frame();
  ASSERT_TRUE(ad);
  ad->show();
  run.world.run_frame();
  // The load request was left empty, so this wording can only come from the stored decline.
  EXPECT_NE(run.world.scene().find("AdText")->get_component<engine::UiText>()->text.find("Non-personalised"),
            std::string::npos);
}

TEST(Consent, IsAnsweredWithoutAskingWhenTheRunSaysSo) {
  struct Case {
    ConsentAnswer answer;
    const char* stored;  // nullptr: nothing
    bool error;
  };
  for (const Case c : {Case{ConsentAnswer::accept, "accepted", false}, Case{ConsentAnswer::decline, "declined", false},
                       Case{ConsentAnswer::fail, nullptr, true}}) {
    // Each case gets a fresh folder; otherwise the answer stored by one would be found by the
    // next.
    testing_support::TempDir dir;
    GameRun run(dir.path(), c.answer);
    const auto [calls, error] = run.gather();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error.has_value(), c.error);
    EXPECT_EQ(run.consent().forms_shown(), 0);
    // Accepting and declining both allow requests; only the failed case, which has nothing stored,
    // does not.
    EXPECT_EQ(run.consent().can_request_ads(), c.stored != nullptr);
    if (c.stored) {
      EXPECT_EQ(run.world.store().get_string(SimConsent::kStoreKey), c.stored);
    } else {
      // A failure leaves no key behind, so a later run cannot mistake it for an answer.
      EXPECT_FALSE(run.world.store().has(SimConsent::kStoreKey));
      EXPECT_EQ(run.consent().status(), AdConsent::Status::required);
    }
  }
}

TEST(Consent, OneQuestionAnswersEveryCallerOnceAndTheGameHearsNoKeysAndStandsStillMeanwhile) {
  testing_support::TempDir dir;
  GameRun run(dir.path(), ConsentAnswer::ask);
  int a = 0, b = 0;
  // Both calls are made before any frame runs, so the second arrives while the first is still
  // pending.
  run.consent().gather([&](auto) { ++a; });
  run.consent().gather([&](auto) { ++b; });
  for (int i = 0; i < 30; ++i) run.world.run_frame();
  // The checks below mean something only while the panel is up, hence the hard stop.
  ASSERT_TRUE(run.consent().form_shown());
  // The key is pressed again in every frame and never released, so the listener has something to
  // hear both behind the panel and after it closes.
  run.world.add_frame_hook([&] { run.world.input().key_event(engine::Key::space, true); });
  int heard = 0;
  struct Listener : engine::Component {
    int* heard = nullptr;
    // Adds 1 for each update in which the key counts as pressed or held, and 0 otherwise.
    void update() override { *heard += input().went_down(engine::Key::space) || input().held(engine::Key::space); }
  };
  run.world.scene().create("Listener").add_component<Listener>().heard = &heard;
  // Both clocks are read with the panel already up, so the exact comparison below allows not even
  // one frame's step of game time.
  const double game_time = run.world.time().time();
  const double real_time = run.world.time().real_time();
  for (int i = 0; i < 5; ++i) run.world.run_frame();
  EXPECT_EQ(heard, 0);
  EXPECT_EQ(run.world.time().time(), game_time) << "behind the panel the game stands still";
  EXPECT_GT(run.world.time().real_time(), real_time);
  // Answers through the service itself, without a click on the panel's buttons.
  EXPECT_TRUE(run.consent().answer(true));
  for (int i = 0; i < 3; ++i) run.world.run_frame();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_GT(heard, 0) << "the game hears its keys again";
  EXPECT_GT(run.world.time().time(), game_time) << "and runs on";
}

}  // namespace
