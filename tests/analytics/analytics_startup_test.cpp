// Analytics start-up in the first scene: the Firebase dependency check and
// what the handler logs and sends before and after it, a failed check, the
// second initializer and handler, and GameAnalytics at the first frame.
#include "analytics/att_permission_request.h"
#include "analytics/fire_base_initializer.h"
#include "analytics/firebase_analytics_handler.h"
#include "analytics/game_analytics_initializer.h"
#include "app/direct_ride.h"
#include "content/analytics_objects.h"
#include "content/resources.h"
#include "content/scenes.h"
#include "game_flow/menu_manager.h"
#include "platform/device.h"
#include "platform/local_analytics/analytics_record.h"
#include "platform/local_analytics/local_analytics.h"
#include "support/headless_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

using engine::DependencyStatus;
using engine::LogLevel;
using testing_support::HeadlessWorld;

namespace {

// Drives headless game worlds frame by frame and checks them against the records of the local
// analytics services and against the log. AnalyticsStartup holds the world of one test;
// FailedCheck feeds it the options that with_check makes from its parameter. A test creates the
// analytics objects, with build() or through a scene, runs frames so the dependency check can
// answer, and then sends events through the handler and reads what arrived. FakeFirebase takes the
// service's place where the test itself must decide when the check answers, and is installed
// before the objects exist.
engine::HeadlessBackendOptions with_check(DependencyStatus status) {
  engine::HeadlessBackendOptions options;
  options.analytics.firebase.dependency_check = status;
  return options;
}

struct AnalyticsStartup : testing::Test {
  // The world is built in the initializer list, so backend options have to come in through the
  // constructor; by the time SetUp() or a test body runs, the services already exist.
  explicit AnalyticsStartup(engine::HeadlessBackendOptions options = {}) : game({}, options) {}

  // The cast to a reference throws std::bad_cast when another implementation is installed, so
  // tests that install FakeFirebase must not call this or events().
  engine::LocalFirebaseAnalytics& firebase() {
    return dynamic_cast<engine::LocalFirebaseAnalytics&>(*game.world().find<engine::FirebaseAnalytics>());
  }
  // Returns a copy taken at the moment of the call: events sent afterwards do not show up in it,
  // so call it again after sending more.
  std::vector<engine::RecordedEvent> events() { return firebase().record().events(); }
  // Dereferences Instance unchecked: a handler must have been created in the world first, by
  // build(), a scene or add_component.
  FirebaseAnalyticsHandler& handler() { return *FirebaseAnalyticsHandler::Instance; }
  engine::Log& log() { return game->log(); }
  // Lines written from now on.
  std::vector<std::string> lines_since(std::size_t mark) {
    std::vector<std::string> out;
    for (std::size_t i = mark; i < log().lines().size(); ++i) out.push_back(log().lines()[i].text);
    return out;
  }
  void build() { content::add_analytics_objects(game->scene()); }

  HeadlessWorld game;
};

TEST_F(AnalyticsStartup, EventsBeforeTheCheckCompletesAreLoggedAsFalseAndNotSent) {
  build();
  ASSERT_TRUE(FirebaseAnalyticsHandler::Instance);
  handler().LogFirebaseEvent("MainMenu");
  handler().LogFirebaseEvent("level_start", "level", "1");
  // The last line still belongs to the first call, because the three-text call after it writes
  // none. "False" is the state of the check at the time of the call.
  EXPECT_EQ(log().lines().back().text, "False MainMenu");
  EXPECT_EQ(log().lines().back().level, LogLevel::info);
  // Lets the check complete before the record is read. Without the isInitialized check below, an
  // empty record could also mean that Firebase had not come up yet, and would not show that the
  // early events were dropped.
  game.frames(3);
  EXPECT_TRUE(handler().isInitialized);
  EXPECT_TRUE(events().empty()) << "nothing was queued for later";
}

TEST_F(AnalyticsStartup, AfterTheCheckTheHandlerConfiguresFirebaseAndSendsEvents) {
  build();
  // Taken after build(), so that lines written while the objects are created stay out. ElementsAre
  // below then demands exactly the two configuration lines, in this order.
  const std::size_t mark = log().lines().size();
  game.frames(2);
  EXPECT_TRUE(FireBaseInitializer::Instance->_firebaseInitialized);
  EXPECT_EQ(FireBaseInitializer::Instance->_dependencyStatus, DependencyStatus::available);
  EXPECT_THAT(lines_since(mark), testing::ElementsAre("Enabling data collection.", "Set user properties."));
  EXPECT_TRUE(firebase().collection_enabled());
  EXPECT_THAT(firebase().record().user_properties("firebase"),
              testing::ElementsAre(std::make_pair(std::string("sign_up_method"), std::string("Google"))));

  handler().LogFirebaseEvent("MainMenu");
  EXPECT_EQ(log().lines().back().text, "True MainMenu");
  const auto recorded = events();
  // An ASSERT, not an EXPECT: the lines below index recorded[0], which must not be reached with an
  // empty vector.
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].service, "firebase");
  EXPECT_EQ(recorded[0].name, "MainMenu");
  EXPECT_EQ(recorded[0].session, 1);
}

TEST_F(AnalyticsStartup, TheThreeTextFormLogsNothingAndPassesItsTextsUnchanged) {
  build();
  std::size_t mark = log().lines().size();
  handler().LogFirebaseEvent("level_start", "level", "1");
  EXPECT_TRUE(lines_since(mark).empty());
  game.frames(2);

  // The mark has to be taken anew, as the completed check has just logged its own two lines; with
  // the old mark they would count against the handler calls that follow.
  mark = log().lines().size();
  handler().LogFirebaseEvent("level_start", "level", "1");
  // The ad manager's revenue record, as it passes it: the name breaks the
  // service's rules, so the service records its error event instead.
  handler().LogFirebaseEvent("adValue.CurrencyCode = USD", ", adValue.Value = 1234",
                             ", Formate = Banner, Banner Ad Id = ca-app-pub-3940256099942544/6300978111");
  EXPECT_TRUE(lines_since(mark).empty()) << testing::PrintToString(lines_since(mark));
  auto recorded = events();
  // Two calls give two events, though one was refused: the refused one is replaced by "error",
  // which carries the bad name as a parameter, and is listed under refusals() as well.
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].name, "level_start");
  EXPECT_EQ(recorded[0].parameters["level"], "1");
  EXPECT_EQ(recorded[1].name, "error");
  EXPECT_EQ(recorded[1].parameters["firebase_error_value"], "adValue.CurrencyCode = USD");
  ASSERT_EQ(firebase().record().refusals().size(), 1u);
  EXPECT_EQ(firebase().record().refusals()[0].name, "adValue.CurrencyCode = USD");
}

TEST_F(AnalyticsStartup, WithoutAnInitializerTheLineStartsWithABlank) {
  // The handler stands alone here, without a FireBaseInitializer. The place of "True" or "False"
  // in the line is then empty, and just the separating blank is left before the event name.
  game->scene().create("Handler").add_component<FirebaseAnalyticsHandler>();
  handler().LogFirebaseEvent("MainMenu");
  EXPECT_EQ(log().lines().back().text, " MainMenu");
}

TEST_F(AnalyticsStartup, TheHandlerIsReachableInEverySceneThatFollows) {
  // "Game" creates nothing itself, so an analytics object found there after the load must have
  // been carried over from "Boot".
  game->scene().set_scene_list(
      {{"Boot", [](engine::Scene& s) { content::add_analytics_objects(s); }}, {"Game", [](engine::Scene&) {}}});
  game->scene().load_now("Boot");
  game.frames(2);
  // Kept to compare identity: the same address after the load shows that the handler survived, and
  // was not replaced by a new one.
  const FirebaseAnalyticsHandler* first = FirebaseAnalyticsHandler::Instance.get();
  game->scene().load("Game");
  game.frames(2);
  EXPECT_EQ(game->scene().active_scene_name(), "Game");
  EXPECT_EQ(FirebaseAnalyticsHandler::Instance.get(), first);
  EXPECT_NE(game->scene().find("FireBaseInitializer/FirebaseRemoteConfigHandler"), nullptr);
  EXPECT_EQ(game->scene().find("GameAnalyticsInitializer"), nullptr) << "only the Firebase root is kept";
  handler().LogFirebaseEvent("MainMenu");
  EXPECT_EQ(events().size(), 1u);
}

// A stand-in for the SDK that counts the checks asked for and never answers
// by itself.
class FakeFirebase final : public engine::FirebaseAnalytics {
 public:
  // Stores the callback and does not call it. The number of entries tells how many checks were
  // requested, and the test answers one by calling it.
  void check_and_fix_dependencies(DependencyCheckDone done) override { checks.push_back(std::move(done)); }
  void set_analytics_collection_enabled(bool) override {}
  void set_user_property(std::string_view, std::string_view) override {}
  void set_session_timeout(std::chrono::duration<double>) override {}
  std::vector<DependencyCheckDone> checks;
  std::vector<std::string> sent;

 protected:
  // Keeps the name alone; the parameters are dropped, so tests on this fake can check which events
  // went out but not what they carried.
  void send_event(std::string_view name, std::span<const engine::EventParameter>) override { sent.emplace_back(name); }
};

TEST_F(AnalyticsStartup, ASecondInitializerStaysInertAndASecondHandlerRemovesItself) {
  // Must come before the scene loads: the initializer asks for its check while it is being
  // created, and would otherwise ask the service installed before. The static_cast holds because
  // the object passed in is a FakeFirebase.
  auto& fake = static_cast<FakeFirebase&>(
      game.world().install_service<engine::FirebaseAnalytics>(std::make_unique<FakeFirebase>()));
  game->scene().set_scene_list({{"Boot",
                                 [](engine::Scene& s) {
    content::add_analytics_objects(s);
    content::add_analytics_objects(s);
                                 }},
                                {"Game", [](engine::Scene&) {}}});
  game->scene().load_now("Boot");
  const auto roots = game->scene().roots();
  // Each add_analytics_objects call makes two roots, the Firebase one and then the GameAnalytics
  // one. Two calls give four, which puts the Firebase roots at indices 0 and 2.
  ASSERT_EQ(roots.size(), 4u);
  engine::Object* first = roots[0];
  engine::Object* second = roots[2];
  EXPECT_EQ(FireBaseInitializer::Instance.get(), first->get_component<FireBaseInitializer>());
  EXPECT_EQ(fake.checks.size(), 1u) << "the second initializer asks for no check";
  EXPECT_EQ(FirebaseAnalyticsHandler::Instance.get(),
            first->find_child("FirebaseAnalyticsHandler")->get_component<FirebaseAnalyticsHandler>());

  // The second handler is looked up after a frame has run. Finding its object by name but no
  // component on it shows that it removes itself and leaves the object in place.
  game.frames(1);
  engine::Object* second_handler = second->find_child("FirebaseAnalyticsHandler");
  ASSERT_NE(second_handler, nullptr) << "the object stays";
  EXPECT_EQ(second_handler->get_component<FirebaseAnalyticsHandler>(), nullptr) << "its component is gone";

  // Answers the first initializer's check directly. The handler is ready as soon as the call
  // returns, with no frame in between, while the second initializer stays uninitialized.
  fake.checks[0](DependencyStatus::available);
  EXPECT_TRUE(handler().isInitialized);
  EXPECT_FALSE(second->get_component<FireBaseInitializer>()->_firebaseInitialized);
  handler().LogFirebaseEvent("MainMenu");
  EXPECT_EQ(fake.sent, std::vector<std::string>{"MainMenu"}) << "the installed service is the one used";

  game->scene().load("Game");
  game.frames(1);
  std::vector<engine::Object*> kept;
  // Two objects bore this name in "Boot", so all matches are collected: had the second root been
  // kept too, the list would hold two entries and fail.
  game->scene().each_object([&](engine::Object& o) {
    if (o.name() == "FireBaseInitializer") kept.push_back(&o);
  });
  EXPECT_THAT(kept, testing::ElementsAre(first)) << "only the first initializer keeps its root";
}

TEST_F(AnalyticsStartup, TheCheckCompletesOnTheMainThreadAtAFrameStart) {
  auto& fake = static_cast<FakeFirebase&>(
      game.world().install_service<engine::FirebaseAnalytics>(std::make_unique<FakeFirebase>()));
  build();
  ASSERT_EQ(fake.checks.size(), 1u);
  // The SDK answers from a thread of its own, through the main-thread queue.
  std::thread sdk(
      [&, done = fake.checks[0]] { game->main_thread().post([done] { done(DependencyStatus::available); }); });
  // Joining first makes sure that the answer has been posted. The flag checked next is then false
  // because the queue has not been drained, not because the thread was slow.
  sdk.join();
  EXPECT_FALSE(FireBaseInitializer::Instance->_firebaseInitialized) << "not before the frame drains the queue";
  game.frames(1);
  EXPECT_TRUE(FireBaseInitializer::Instance->_firebaseInitialized);
}

struct FailedCheck : AnalyticsStartup, testing::WithParamInterface<DependencyStatus> {
  // The status is read in the constructor since the world needs it while it is being built. Each
  // parameter gets a world of its own.
  FailedCheck() : AnalyticsStartup(with_check(GetParam())) {}
};

TEST_P(FailedCheck, OneErrorLineAndNoEventForTheRestOfTheRun) {
  build();
  game.frames(3);
  std::vector<std::string> errors;
  for (const engine::LogLine& line : log().lines())
    if (line.level == LogLevel::error) errors.push_back(line.text);
  // The list must hold exactly this one line, so a second error from another source fails the test
  // as well.
  EXPECT_THAT(errors, testing::ElementsAre("Could not resolve all Firebase dependencies: " +
                                           std::string(engine::dependency_status_name(GetParam()))));
  EXPECT_EQ(FireBaseInitializer::Instance->_dependencyStatus, GetParam());
  EXPECT_FALSE(FireBaseInitializer::Instance->_firebaseInitialized);
  EXPECT_FALSE(log().contains("Enabling data collection."));

  handler().LogFirebaseEvent("MainMenu");
  // "False" and not a blank: the initializer exists, but its check failed.
  EXPECT_EQ(log().lines().back().text, "False MainMenu");
  handler().LogFirebaseEvent("level_start", "level", "1");
  // Leaves ample frames for a late retry, which would show as a second error line, an initialized
  // handler or a recorded event.
  game.frames(60);
  EXPECT_FALSE(handler().isInitialized);
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(firebase().record().user_properties("firebase").empty());
  EXPECT_EQ(log().count(LogLevel::error), 1u) << "no retry";
}

// `available` is left out, because the test expects a failure. The status names become part of the
// test names, so they have to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EveryUnavailableStatus, FailedCheck,
                         testing::Values(DependencyStatus::unavailable_disabled, DependencyStatus::unavailable_invalid,
                                         DependencyStatus::unavailable_missing,
                                         DependencyStatus::unavailable_permission,
                                         DependencyStatus::unavailable_update_required,
                                         DependencyStatus::unavailable_updating, DependencyStatus::unavailable_other),
                         [](const auto& info) { return std::string(engine::dependency_status_name(info.param)); });

// --- GameAnalytics -----------------------------------------------------------

engine::LocalGameAnalytics& game_analytics(HeadlessWorld& game) {
  // Takes the world as an argument so that tests outside the fixture can use it. The cast throws
  // std::bad_cast if the installed service is not the local one.
  return dynamic_cast<engine::LocalGameAnalytics&>(*game.world().find<engine::GameAnalytics>());
}

TEST_F(AnalyticsStartup, GameAnalyticsStartsAtTheFirstFrameWithoutAPrompt) {
  build();
  engine::LocalGameAnalytics& ga = game_analytics(game);
  EXPECT_FALSE(ga.is_initialized()) << "not at creation";
  game.frames(1);
  EXPECT_TRUE(ga.is_initialized());
  EXPECT_EQ(ga.tracking_requests(), 0) << "this platform asks for no tracking permission";
  EXPECT_NE(game->scene().find("GameAnalyticsInitializer")->get_component<AttPermissionRequest>(), nullptr);

  // A second initializer, as a reloaded first scene would bring, is turned
  // away by the SDK.
  game->scene().create("Again").add_component<GameAnalyticsInitializer>();
  game.frames(1);
  EXPECT_TRUE(log().contains("SDK already initialized. Can only be called once"));
}

TEST(GameAnalyticsPermission, EveryAnswerStartsGameAnalytics) {
  for (auto answer : {engine::TrackingAuthorization::not_determined, engine::TrackingAuthorization::restricted,
                      engine::TrackingAuthorization::denied, engine::TrackingAuthorization::authorized}) {
    SCOPED_TRACE(engine::tracking_authorization_name(answer));
    engine::HeadlessBackendOptions options;
    options.analytics.game_analytics.tracking_answer = answer;
    // A new world for each answer, because GameAnalytics can be initialized just once; in a shared
    // world the later answers would find it already started.
    HeadlessWorld game({}, options);
    auto& initializer = game->scene().create("GameAnalyticsInitializer").add_component<GameAnalyticsInitializer>();
    engine::LocalGameAnalytics& ga = game_analytics(game);
    // Asks directly, with the initializer as the receiver of the answer. No frame is run, so the
    // start seen below comes from the answer and not from the initializer's first frame.
    ga.request_tracking_authorization(initializer);
    EXPECT_TRUE(ga.is_initialized());
  }
}

}  // namespace

// --- The two start-up behaviours seen from the game -----------------------------

TEST(AnalyticsMainMenu, TheGameSceneLogsMainMenuOnlyWhenTheNetworkIsReachable) {
  for (auto network : {engine::NetworkReachability::via_local_area, engine::NetworkReachability::via_carrier,
                       engine::NetworkReachability::not_reachable}) {
    SCOPED_TRACE(static_cast<int>(network));
    HeadlessWorld game;
    content::register_resources(game.world());
    game->scene().set_scene_list(content::scene_list());
    game->device().override_network(network);
    content::add_analytics_objects(game->scene());
    game.frames(2);  // Firebase is up
    // Guards the unreachable case: with Firebase down no event would be recorded either, and the
    // expected count of 0 would hold for the wrong reason.
    ASSERT_TRUE(FirebaseAnalyticsHandler::Instance->isInitialized);
    game->scene().load("Game");
    game.frames(2);  // the game manager's first frame
    ASSERT_TRUE(MenuManager::Instance);
    // The event count and the log have to agree: one event and a "True MainMenu" line with a
    // network of either kind, neither of them without.
    const bool reachable = network != engine::NetworkReachability::not_reachable;
    int sent = 0;
    for (const engine::RecordedEvent& e :
         dynamic_cast<engine::LocalFirebaseAnalytics&>(*game->find<engine::FirebaseAnalytics>()).record().events())
      sent += e.name == "MainMenu";
    EXPECT_EQ(sent, reachable ? 1 : 0);
    EXPECT_EQ(game->log().contains("True MainMenu"), reachable);
  }
}

TEST(AnalyticsSessions, FirebaseAnalyticsIsSetToAThirtyMinuteSessionTimeout) {
  HeadlessWorld game;
  // The service reads this variable through the clock function passed to it, so assigning to it
  // moves session time without running frames.
  double now = 0.0;
  // The record is shared with the service created below, which lets the test read the events from
  // it directly.
  auto record = engine::AnalyticsRecord::open({}, game->log());
  auto& service = static_cast<engine::LocalFirebaseAnalytics&>(game->install_service<engine::FirebaseAnalytics>(
      std::make_unique<engine::LocalFirebaseAnalytics>(record, game->main_thread_shared(), [&] { return now; })));
  service.set_session_timeout(std::chrono::seconds(10));  // anything but what the game sets
  content::add_analytics_objects(game->scene());
  service.advance();  // the check takes no time; its answer comes with the next frame
  game.frames(1);
  ASSERT_TRUE(FirebaseAnalyticsHandler::Instance->isInitialized);

  // Quiet for exactly 30 minutes: the same session; a moment longer: a new one.
  for (double t : {100.0, 100.0 + 1800.0, 100.0 + 3600.5}) {
    now = t;
    FirebaseAnalyticsHandler::Instance->LogFirebaseEvent("MainMenu");
  }
  std::vector<std::int64_t> sessions;
  for (const engine::RecordedEvent& e : record->events()) sessions.push_back(e.session);
  // The times 100, 1900 and 3700.5 leave gaps of 1800 and 1800.5 seconds, and just the second
  // exceeds the timeout. Had the 10 seconds set above stayed in force, both gaps would start a
  // session and give 1, 2, 3.
  EXPECT_THAT(sessions, testing::ElementsAre(1, 1, 2));
}

TEST(AnalyticsDirectRide, ADirectStartOfALevelStartsGameAnalyticsToo) {
  HeadlessWorld game;
  content::register_resources(game.world());
  game->scene().set_scene_list(content::scene_list());
  app::start_level(game.world(), 1);
  // A first run: the Game scene follows the consent answer (headless: given
  // after the consent service's refresh, a fifth of a second).
  for (int i = 0; i < 60 && game->scene().active_scene_name() != "Game"; ++i) game.frames(1);
  game.frames(2);
  // The loop above also ends after 60 frames without the scene change; this stops the test there,
  // before MenuManager::Instance is dereferenced.
  ASSERT_EQ(game->scene().active_scene_name(), "Game");
  EXPECT_TRUE(game_analytics(game).is_initialized()) << "its start-up had its first frame before the Game scene";
  EXPECT_EQ(MenuManager::Instance->running_sequences("LoadLevelCoroutine"), 1u) << "and the level is loading";
}
