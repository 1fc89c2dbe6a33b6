// The local Firebase Analytics: the real service's naming rules and limits,
// what it records in place of what it refuses, collection, sessions, and the
// dependency check's road back to the main thread.
#include "platform/firebase_analytics.h"

#include "platform/local_analytics/analytics_record.h"
#include "platform/local_analytics/local_analytics.h"
#include "platform/log.h"
#include "platform/world.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <thread>

using engine::AnalyticsRecord;
using engine::DependencyStatus;
using engine::EventParameter;
using engine::LocalFirebaseAnalytics;
using engine::RecordedEvent;

namespace {

// Gives each test a service over a record it can inspect. The order of the members matters: the
// service is built last, from the record, the queue and the clock, and is destroyed first, so what
// it refers to outlives it.
struct FirebaseRules : testing::Test {
  FirebaseRules() { log.set_echo(false); }

  // The clock reads the fixture's now on each call, so a test moves time by assigning to that
  // field. Because the lambda holds the fixture's address, a service made here must not outlive
  // the fixture.
  std::unique_ptr<LocalFirebaseAnalytics> service_on(std::shared_ptr<AnalyticsRecord> r) {
    return std::make_unique<LocalFirebaseAnalytics>(std::move(r), queue, [this] { return now; });
  }
  // Returns a copy of what is recorded at the moment of the call; a test that logs more must ask
  // again.
  std::vector<RecordedEvent> events() const { return record->events(); }
  // The one recorded event; fails the test if there is not exactly one.
  RecordedEvent only_event() const {
    const auto all = events();
    EXPECT_EQ(all.size(), 1u);
    // With nothing recorded, an empty event is returned after the failed expectation, so the
    // caller can go on without reading from an empty list.
    return all.empty() ? RecordedEvent() : all.front();
  }

  engine::Log log;
  std::shared_ptr<engine::MainThreadQueue> queue = std::make_shared<engine::MainThreadQueue>();
  double now = 0.0;
  std::shared_ptr<AnalyticsRecord> record = AnalyticsRecord::open({}, log);
  std::unique_ptr<LocalFirebaseAnalytics> service = service_on(record);
};

// Makes names and values of an exact length, for testing either side of a limit: "A" plus 39
// letters is 40 characters, the longest event name accepted.
std::string letters(std::size_t n, char c = 'a') { return std::string(n, c); }

// Sends each name through a service of its own and looks at the one event that results. An
// accepted name gives an event with no parameters; a refused one gives an error event carrying the
// code and the name, and an entry among the refusals.
TEST_F(FirebaseRules, EventNamesFollowTheServiceRules) {
  struct Case {
    std::string name;
    int error;  // 0: accepted; 2: an invalid name; 13: a name the service reserves
  };
  const Case cases[] = {
      {"MainMenu", 0},
      {"a", 0},
      {"level_2_done", 0},
      {"A" + letters(39), 0},  // 40 characters
      {"A" + letters(40), 2},  // 41
      {"", 2},
      {"2fast", 2},
      {"_private", 2},
      {"firebase_open", 2},
      {"google_sign", 2},
      {"ga_view", 2},
      {"ad_click", 13},
      {"ad_reward", 13},
      {"app_exception", 13},
      {"app_remove", 13},
      {"error", 13},
      {"first_open", 13},
      {"in_app_purchase", 13},
      {"os_update", 13},
      {"session_start", 13},
      {"user_engagement", 13},
      {"ad_impression", 0},  // apps log it for their ad revenue
      {"screen_view", 0},    // and this one for their own screens
      {"first_opens", 0},    // only the exact reserved names
      {"adValue.CurrencyCode = USD", 2},
      {"Ad Action = Show", 2},
      {"main-menu", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new record for each case keeps only_event down to this case's event. The service has to be
    // rebuilt with it, since the old one still writes to the old record.
    record = AnalyticsRecord::open({}, log);
    service = service_on(record);
    service->log_event(c.name);
    RecordedEvent e = only_event();
    if (c.error == 0) {
      EXPECT_EQ(e.name, c.name);
      EXPECT_EQ(e.parameters, nlohmann::ordered_json::object());
      EXPECT_TRUE(record->refusals().empty());
    } else {
      EXPECT_EQ(e.name, "error") << "an error event is recorded in place of the refused one";
      EXPECT_EQ(e.parameters["firebase_error"], c.error);
      EXPECT_EQ(e.parameters["firebase_error_value"], c.name);
      ASSERT_EQ(record->refusals().size(), 1u);
      EXPECT_EQ(record->refusals()[0].name, c.name);
      // Finding the text at position 0 means the reason starts with it. The colon closes the
      // number, so a reason starting "error 21:" would not pass for code 2.
      EXPECT_EQ(record->refusals()[0].reason.rfind("error " + std::to_string(c.error) + ":", 0), 0u);
    }
  }
}

// A refused parameter costs only itself: the event keeps its name and its other parameters, and
// the error code and the refused name take the place of the bad one.
TEST_F(FirebaseRules, ABadParameterIsReplacedByAnErrorParameter) {
  struct Case {
    std::string name;
    bool accepted;
  };
  const Case cases[] = {
      {"level", true},
      {"p" + letters(39), true},
      {"p" + letters(40), false},
      {"1st", false},
      {"firebase_screen", false},
      {"ga_x", false},
      {", adValue.Value = 1234", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    record = AnalyticsRecord::open({}, log);
    service = service_on(record);
    // The valid parameter goes first in each case, to show that a bad neighbour does not remove
    // it.
    const EventParameter parameters[] = {{"mode", std::int64_t{2}}, {c.name, std::string("x")}};
    service->log_event("level_start", parameters);
    RecordedEvent e = only_event();
    EXPECT_EQ(e.name, "level_start") << "the event itself is kept";
    EXPECT_EQ(e.parameters["mode"], 2);
    if (c.accepted) {
      EXPECT_EQ(e.parameters[c.name], "x");
      EXPECT_FALSE(e.parameters.contains("firebase_error"));
    } else {
      EXPECT_FALSE(e.parameters.contains(c.name));
      EXPECT_EQ(e.parameters["firebase_error"], 3);
      EXPECT_EQ(e.parameters["firebase_error_value"], c.name);
    }
  }
}

// Tries the limit at 100 and 101 characters. A value that is too long is left out, not shortened,
// and the error parameters give the parameter's name and the length that was found.
TEST_F(FirebaseRules, TextValuesOfMoreThanAHundredCharactersAreDropped) {
  std::string accented;
  for (int i = 0; i < 100; ++i) accented += "\u00e9";  // 100 characters in 200 bytes
  // All three events go into one record and are told apart below by their position, so the order
  // of these calls must match the indices.
  service->log_event("long_texts", "exact", letters(100));
  service->log_event("long_texts", "accented", accented);
  service->log_event("long_texts", "over", letters(101));
  auto all = events();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].parameters["exact"], letters(100));
  EXPECT_EQ(all[1].parameters["accented"], accented) << "the limit counts characters, not bytes";
  EXPECT_FALSE(all[2].parameters.contains("over"));
  EXPECT_EQ(all[2].parameters["firebase_error"], 4);
  EXPECT_EQ(all[2].parameters["firebase_error_value"], "over");
  EXPECT_EQ(all[2].parameters["firebase_error_length"], 101);
}

TEST_F(FirebaseRules, OnlyTheFirstTwentyFiveParametersAreKept) {
  std::vector<EventParameter> parameters;
  for (int i = 1; i <= 26; ++i) parameters.push_back({"p" + std::to_string(i), std::int64_t{i}});
  // The same list is sent twice: first p1 to p25, exactly at the limit, then all 26. Only the
  // second event should carry an error.
  service->log_event("many", std::span(parameters).first(25));
  service->log_event("many", parameters);
  auto all = events();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].parameters.size(), 25u);
  EXPECT_FALSE(all[0].parameters.contains("firebase_error"));
  EXPECT_TRUE(all[1].parameters.contains("p25"));
  // The parameter dropped is the last one in the order given, so callers with too many lose those
  // at the end.
  EXPECT_FALSE(all[1].parameters.contains("p26"));
  EXPECT_EQ(all[1].parameters["firebase_error"], 5);
}

// Needs a record on disk, because the limit covers the installation and not just one run.
TEST_F(FirebaseRules, AtMostFiveHundredDistinctNamesPerInstallation) {
  testing_support::TempDir dir;
  record = AnalyticsRecord::open(dir / "analytics.db", log);
  service = service_on(record);
  // Names e0 to e499 use up all 500 places and fill positions 0 to 499. The repeated e0 is then at
  // 500 and the error standing in for e500 at 501, which makes 502 events.
  for (int i = 0; i < 500; ++i) service->log_event("e" + std::to_string(i));
  service->log_event("e0");
  service->log_event("e500");
  auto all = events();
  ASSERT_EQ(all.size(), 502u);
  EXPECT_EQ(all[500].name, "e0") << "a name seen before is still accepted";
  EXPECT_EQ(all[501].name, "error");
  EXPECT_EQ(all[501].parameters["firebase_error"], 8);
  EXPECT_EQ(all[501].parameters["firebase_error_value"], "e500");

  // The count is kept in the record, so the next run is held to it too.
  service.reset();
  record = AnalyticsRecord::open(dir / "analytics.db", log);
  service = service_on(record);
  service->log_event("e501");
  service->log_event("e499");
  all = events();
  // The second run adds two events: e501 is a new name and becomes an error, while e499 was
  // counted in the first run and passes. They are therefore the last two in the record.
  EXPECT_EQ(all[all.size() - 2].name, "error");
  EXPECT_EQ(all.back().name, "e499");
}

// Property limits are tighter than event limits: a name may have 24 characters and a value 36.
// Code 6 marks a bad name, 15 a reserved one and 7 a value that is too long.
TEST_F(FirebaseRules, UserPropertiesFollowTheirOwnLimits) {
  struct Case {
    std::string name;
    std::string value;
    int error;  // 0: set
  };
  const Case cases[] = {
      {"sign_up_method", "Google", 0}, {"u" + letters(23), "v", 0},
      {"u" + letters(24), "v", 6},     {"1st", "v", 6},
      {"firebase_last", "v", 6},       {"user_id", "v", 15},
      {"first_open_time", "v", 15},    {"favourite", letters(36), 0},
      {"favourite", letters(37), 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " = " + c.value);
    record = AnalyticsRecord::open({}, log);
    service = service_on(record);
    service->set_user_property(c.name, c.value);
    // Properties are looked up under the service's own key. Setting one leaves no event behind;
    // only a refusal does, as an error event.
    const auto properties = record->user_properties("firebase");
    if (c.error == 0) {
      ASSERT_EQ(properties.size(), 1u);
      EXPECT_EQ(properties[0], std::make_pair(c.name, c.value));
      EXPECT_TRUE(events().empty());
    } else {
      EXPECT_TRUE(properties.empty());
      RecordedEvent e = only_event();
      EXPECT_EQ(e.name, "error");
      EXPECT_EQ(e.parameters["firebase_error"], c.error);
      EXPECT_EQ(e.parameters["firebase_error_value"], c.name);
    }
  }
}

// Checks the switch first within one run and then through a second service opened on the same
// file.
TEST_F(FirebaseRules, CollectionOffRecordsNothingAndIsKeptAcrossRuns) {
  testing_support::TempDir dir;
  record = AnalyticsRecord::open(dir / "analytics.db", log);
  service = service_on(record);
  EXPECT_TRUE(service->collection_enabled()) << "on until switched off";
  service->set_analytics_collection_enabled(false);
  service->log_event("MainMenu");
  // This name breaks the rules because of its space. With collection off it must leave neither an
  // error event nor a refusal, so the switch takes precedence over the naming rules.
  service->log_event("bad name");
  service->set_user_property("sign_up_method", "Google");
  EXPECT_TRUE(events().empty());
  EXPECT_TRUE(record->refusals().empty());
  EXPECT_TRUE(record->user_properties("firebase").empty());

  service.reset();
  record = AnalyticsRecord::open(dir / "analytics.db", log);
  service = service_on(record);
  // The new service was never told to stop collecting; it finds the setting in the stored record.
  EXPECT_FALSE(service->collection_enabled());
  service->log_event("MainMenu");
  EXPECT_TRUE(events().empty());
  service->set_analytics_collection_enabled(true);
  service->log_event("MainMenu");
  // Exactly one event: those logged while collection was off were dropped, not held back until it
  // was switched on.
  EXPECT_EQ(events().size(), 1u);
}

// Moves the clock by hand between events and reads the session number each event was given.
TEST_F(FirebaseRules, InactivityLongerThanTheTimeoutStartsANewSession) {
  testing_support::TempDir dir;
  record = AnalyticsRecord::open(dir / "analytics.db", log);
  service = service_on(record);
  EXPECT_EQ(service->session(), 0) << "no session before the first event";
  // These are 5, 1805, 3605.5, 3615.5 and 3626 seconds, so the gaps between events are 1800,
  // 1800.5, 10 and 10.5 seconds.
  const double at[] = {5.0, 5.0 + 1800.0, 5.0 + 3600.5, 5.0 + 3600.5 + 10.0, 5.0 + 3600.5 + 20.5};
  for (double t : at) {
    now = t;
    // Applies from the fourth event on, at 3615.5 s. It is set before the event is logged, so that
    // the gap leading up to that event is already judged by the short timeout.
    if (t > 3610.0) service->set_session_timeout(std::chrono::seconds(10));
    service->log_event("tick");
  }
  std::vector<std::int64_t> sessions;
  for (const RecordedEvent& e : events()) sessions.push_back(e.session);
  // 30 minutes of quiet exactly is still the same session; a moment more is
  // not. Then a 10-second timeout: 10 s keeps it, 10.5 s ends it.
  EXPECT_EQ(sessions, (std::vector<std::int64_t>{1, 1, 2, 2, 3}));
  EXPECT_DOUBLE_EQ(events().back().run_seconds, at[4]);

  service.reset();
  record = AnalyticsRecord::open(dir / "analytics.db", log);
  service = service_on(record);
  // The clock has not moved since the last event, so it is the new run, not a period of quiet,
  // that starts session 4.
  service->log_event("tick");
  EXPECT_EQ(events().back().session, 4) << "session numbers count on across runs";
}

// --- The dependency check ---------------------------------------------------

struct Completion {
  // Stays false if the check never reports within the frames allowed, so tests assert it before
  // they trust the other fields.
  bool done = false;
  DependencyStatus status = DependencyStatus::available;
  std::thread::id thread;
  std::uint64_t frame = 0;
  double real_time = 0.0;
};

// Runs a world whose check reports `status` after `seconds`, for `frames`.
Completion run_check(DependencyStatus status, double seconds, int frames) {
  // The world lives only inside this call, so each check starts again from frame zero and two runs
  // can be compared frame by frame.
  engine::World world;
  world.log().set_echo(false);
  auto analytics = engine::install_local_analytics(world, {.firebase = {status, seconds}, .game_analytics = {}});
  Completion c;
  analytics.firebase.check_and_fix_dependencies([&](DependencyStatus s) {
    // Thread, frame and time are read inside the callback, so they describe the moment the
    // completion runs and not the moment the loop ends.
    c = Completion{true, s, std::this_thread::get_id(), world.time().frame(), world.time().real_time()};
  });
  // Stops as soon as the completion has run; the frame limit keeps a check that never completes
  // from looping for ever.
  for (int i = 0; i < frames && !c.done; ++i) world.run_frame();
  return c;
}

// Uses a status other than the default in Completion, so a result that was never filled in cannot
// pass for a correct one.
TEST(FirebaseDependencyCheck, CompletesOnTheMainThreadAfterItsTime) {
  const Completion c = run_check(DependencyStatus::unavailable_permission, 0.5, 120);
  ASSERT_TRUE(c.done);
  EXPECT_EQ(c.status, DependencyStatus::unavailable_permission);
  EXPECT_EQ(c.thread, std::this_thread::get_id()) << "the completion runs on the main thread";
  EXPECT_GE(c.real_time, 0.5);
  // The margin is 2.5 frames at 60 a second, about 0.042 s: time for the delay to run out within a
  // frame and for the next one to deliver the result.
  EXPECT_LT(c.real_time, 0.5 + 2.5 / 60.0) << "and in the frame after its time is up";

  const Completion again = run_check(DependencyStatus::unavailable_permission, 0.5, 120);
  EXPECT_EQ(again.frame, c.frame) << "headless, the same frame in every run";

  const Completion quick = run_check(DependencyStatus::available, 0.0, 10);
  ASSERT_TRUE(quick.done);
  EXPECT_EQ(quick.frame, 2u) << "let go at the end of frame 1, run at the start of frame 2";
}

// The callback writes to ran, which is declared outside the inner block so that it is still there
// to be checked once the world is gone.
TEST(FirebaseDependencyCheck, AWorldThatEndsFirstNeverRunsTheCompletion) {
  bool ran = false;
  {
    engine::World world;
    world.log().set_echo(false);
    auto analytics =
        engine::install_local_analytics(world, {.firebase = {DependencyStatus::available, 60.0}, .game_analytics = {}});
    // The check needs 60 seconds but gets a single frame, so it is still pending when the block
    // ends and the world is destroyed.
    analytics.firebase.check_and_fix_dependencies([&](DependencyStatus) { ran = true; });
    world.run_frame();
    EXPECT_EQ(analytics.firebase.pending_checks(), 1u);
  }
  EXPECT_FALSE(ran);
}

// Both spellings, the dashed option and the SDK's own, are read as the same status, but only the
// SDK's is written back. The uneven spellings in the last column are compared letter by letter, so
// tidying them here would break the test.
TEST(FirebaseDependencyCheck, StatusNamesAreTheSdkSpellings) {
  struct Case {
    const char* option;
    DependencyStatus status;
    const char* sdk;
  };
  const Case cases[] = {
      {"available", DependencyStatus::available, "Available"},
      {"unavailable-disabled", DependencyStatus::unavailable_disabled, "UnavailableDisabled"},
      {"unavailable-invalid", DependencyStatus::unavailable_invalid, "UnavailableInvalid"},
      {"unavailable-missing", DependencyStatus::unavailable_missing, "UnavilableMissing"},
      {"unavailable-permission", DependencyStatus::unavailable_permission, "UnavailablePermission"},
      {"unavailable-updating", DependencyStatus::unavailable_updating, "UnavailableUpdating"},
      {"unavailable-update-required", DependencyStatus::unavailable_update_required, "UnavailableUpdaterequired"},
      {"unavailable-other", DependencyStatus::unavailable_other, "UnavailableOther"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::parse_dependency_status(c.option), c.status) << c.option;
    EXPECT_EQ(engine::parse_dependency_status(c.sdk), c.status) << c.sdk;
    EXPECT_EQ(engine::dependency_status_name(c.status), c.sdk);
  }
  // Part of a name is not enough: without its prefix the word matches no status.
  EXPECT_EQ(engine::parse_dependency_status("missing"), std::nullopt);
}

}  // namespace
