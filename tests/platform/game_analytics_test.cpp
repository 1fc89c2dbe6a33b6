// The local GameAnalytics: one initialisation, the tracking-permission
// answer, and the SDK's validation of business and ad events.
#include "platform/game_analytics.h"

#include "platform/local_analytics/analytics_record.h"
#include "platform/local_analytics/local_game_analytics.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <climits>

using engine::AdAction;
using engine::AdType;
using engine::LocalGameAnalytics;
using engine::TrackingAuthorization;

namespace {

// Starts each test with a service that is not yet initialised, so a test has to call initialize
// before its events count. The log and the record are declared first because the service is built
// from them.
struct GameAnalyticsTest : testing::Test {
  GameAnalyticsTest() { log.set_echo(false); }

  // Counts all the warnings since the fixture was made, so a test that runs many cases compares
  // the count before and after each one.
  std::size_t warnings() const { return log.count(engine::LogLevel::warning); }
  std::string last_line() const { return log.lines().empty() ? std::string() : log.lines().back().text; }

  engine::Log log;
  std::shared_ptr<engine::AnalyticsRecord> record = engine::AnalyticsRecord::open({}, log);
  // The clock is fixed at 12.5 seconds, so the time stored with an event can be checked exactly.
  LocalGameAnalytics service{record, log, [] { return 12.5; }};
};

// The order of calls is the subject here: events sent before initialize are refused with a warning
// and never recorded, and a second initialize changes nothing but the warning count.
TEST_F(GameAnalyticsTest, InitialisesOnceAndDropsEventsBeforeThat) {
  service.add_business_event("USD", 10, "Banner", "unit", "");
  service.add_ad_event(AdAction::show, AdType::banner, "ADMOB", "placement");
  EXPECT_EQ(warnings(), 2u);
  EXPECT_EQ(last_line(), "Could not add ad event: SDK is not initialized");
  EXPECT_TRUE(record->events().empty()) << "nothing is queued for later";
  // Each dropped event is still noted as a refusal, so the record shows what was lost.
  EXPECT_EQ(record->refusals().size(), 2u);

  service.initialize();
  EXPECT_TRUE(service.is_initialized());
  EXPECT_EQ(warnings(), 2u);
  service.initialize();
  EXPECT_EQ(warnings(), 3u);
  EXPECT_EQ(last_line(), "SDK already initialized. Can only be called once");
  // Still the first session: the second call to initialize did not open another one.
  EXPECT_EQ(service.session(), 1);
}

TEST_F(GameAnalyticsTest, AcceptedEventsAreRecordedWithTheirFields) {
  service.initialize();
  service.add_business_event("EUR", 1250000, "Rewarded", "rewarded_slot_0", "");
  service.add_ad_event(AdAction::reward_received, AdType::rewarded_video, "Admob", "<RewardedAd>");
  // Asks only for this service's events, by its key in the record.
  const auto events = record->events("gameanalytics");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].name, "business");
  // Comparing the whole text fixes the order of the fields and their types as well as their
  // values: the amount must be a number without quotes, and the empty cart type must be present.
  EXPECT_EQ(events[0].parameters.dump(),
            R"({"currency":"EUR","amount":1250000,"item_type":"Rewarded","item_id":"rewarded_slot_0","cart_type":""})");
  EXPECT_EQ(events[1].name, "ads");
  EXPECT_EQ(events[1].parameters.dump(),
            R"({"action":"reward_received","ad_type":"rewarded_video","sdk_name":"Admob","placement":"<RewardedAd>"})");
  EXPECT_DOUBLE_EQ(events[1].run_seconds, 12.5);
  EXPECT_EQ(events[1].session, 1);
  EXPECT_EQ(warnings(), 0u);
}

// Each refused case breaks a single rule, so the field named in the warning can only be the one
// under test. An amount of zero is accepted and a negative one is not.
TEST_F(GameAnalyticsTest, BusinessEventsAreValidatedFieldByField) {
  struct Case {
    std::string currency;
    std::int32_t amount;
    std::string item_type;
    std::string item_id;
    std::string cart_type;
    const char* field;  // nullptr: accepted
  };
  // The longest id allowed; one case adds a single character to it to step over the limit. Item
  // types share the limit of 64, while cart types stop at 32.
  const std::string id64(64, 'i');
  const Case cases[] = {
      {"USD", 0, "Banner", "banner_0", "", nullptr},
      {"USD", INT32_MAX, "RewardedInterstital ", "x-_.()!? 9", std::string(32, 'c'), nullptr},
      {"usd", 1, "Banner", "id", "", "currency"},
      {"US", 1, "Banner", "id", "", "currency"},
      {"USDT", 1, "Banner", "id", "", "currency"},
      {"U5D", 1, "Banner", "id", "", "currency"},
      {"", 1, "Banner", "id", "", "currency"},
      {"USD", -1, "Banner", "id", "", "amount"},
      {"USD", 1, "Banner", "id", std::string(33, 'c'), "cartType"},
      {"USD", 1, "", "id", "", "itemType"},
      {"USD", 1, std::string(64, 't'), "id", "", nullptr},
      {"USD", 1, std::string(65, 't'), "id", "", "itemType"},
      {"USD", 1, "Banner#1", "id", "", "itemType"},
      {"USD", 1, "Banner", "", "", "itemId"},
      {"USD", 1, "Banner", id64, "", nullptr},
      {"USD", 1, "Banner", id64 + "i", "", "itemId"},
      {"USD", 1, "Banner", "ca-app-pub-3940256099942544/6300978111", "", "itemId"},
      {"USD", 1, "Banner", "ca-app-pub-3940256099942544_6300978111", "", nullptr},
      {"USD", 1, "Banner\tTop", "line\none\r\n", "", nullptr},  // white space of every kind
      {"USD", 1, "Banner\vTop", "id", "", "itemType"},          // but not a vertical tab
  };
  service.initialize();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.currency + " " + std::to_string(c.amount) + " [" + c.item_type + "] [" + c.item_id + "] [" +
                 c.cart_type + "]");
    // One record and one log serve all the cases, so the counts are taken before each call and
    // only the difference is checked.
    const std::size_t before_events = record->events().size();
    const std::size_t before_warnings = warnings();
    service.add_business_event(c.currency, c.amount, c.item_type, c.item_id, c.cart_type);
    if (!c.field) {
      EXPECT_EQ(record->events().size(), before_events + 1);
      EXPECT_EQ(warnings(), before_warnings);
    } else {
      EXPECT_EQ(record->events().size(), before_events);
      // An assertion, because the checks after it read the last log line, which belongs to this
      // case only if a new warning was written.
      ASSERT_EQ(warnings(), before_warnings + 1);
      // Only the start of the line is compared, up to the field's name; the wording after it is
      // free to change.
      EXPECT_EQ(last_line().rfind("Validation fail - business event - " + std::string(c.field), 0), 0u) << last_line();
      // The record keeps the same text as the log, so a refusal can be understood from either.
      EXPECT_EQ(record->refusals().back().reason, last_line());
    }
  }
}

// Runs through the accepted actions and types first, then breaks one field at a time.
TEST_F(GameAnalyticsTest, AdEventsAreValidatedFieldByField) {
  struct Case {
    AdAction action;
    AdType type;
    std::string sdk;
    std::string placement;
    const char* field;  // nullptr: accepted
  };
  std::vector<Case> cases;
  // Varies one enum while the other is held at an accepted value, so a failure points to the
  // action or the type and not to the pair.
  for (AdAction a : {AdAction::clicked, AdAction::show, AdAction::failed_show, AdAction::reward_received})
    cases.push_back({a, AdType::banner, "ADMOB", "p", nullptr});
  for (AdType t : {AdType::video, AdType::rewarded_video, AdType::playable, AdType::interstitial, AdType::offer_wall,
                   AdType::banner})
    cases.push_back({AdAction::show, t, "Admob", "<InterStitial>", nullptr});
  cases.push_back({AdAction::undefined, AdType::banner, "ADMOB", "p", "adAction"});
  // A number outside the named actions must be refused just like undefined, so validation cannot
  // merely compare against that one value.
  cases.push_back({static_cast<AdAction>(99), AdType::banner, "ADMOB", "p", "adAction"});
  cases.push_back({AdAction::show, AdType::undefined, "ADMOB", "p", "adType"});
  cases.push_back({AdAction::show, static_cast<AdType>(42), "ADMOB", "p", "adType"});
  // From here on the text limits are tried on both sides: 32 and 33 characters for the SDK name,
  // 64 and 65 for the placement, and empty for each.
  cases.push_back({AdAction::show, AdType::banner, std::string(32, 's'), "p", nullptr});
  cases.push_back({AdAction::show, AdType::banner, std::string(33, 's'), "p", "adSdkName"});
  cases.push_back({AdAction::show, AdType::banner, "", "p", "adSdkName"});
  cases.push_back({AdAction::show, AdType::banner, "ADMOB", std::string(64, 'p'), nullptr});
  cases.push_back({AdAction::show, AdType::banner, "ADMOB", std::string(65, 'p'), "adPlacement"});
  cases.push_back({AdAction::show, AdType::banner, "ADMOB", "", "adPlacement"});

  service.initialize();
  for (const Case& c : cases) {
    // The name functions are also called with the out-of-range values 99 and 42 here, so they have
    // to return some text for values they do not know.
    SCOPED_TRACE(std::string(engine::ad_action_name(c.action)) + " " + std::string(engine::ad_type_name(c.type)) +
                 " [" + c.sdk + "] [" + c.placement + "]");
    const std::size_t before_events = record->events().size();
    const std::size_t before_warnings = warnings();
    service.add_ad_event(c.action, c.type, c.sdk, c.placement);
    if (!c.field) {
      ASSERT_EQ(record->events().size(), before_events + 1);
      // Reads the event just added, which is why the size check above it is an assertion:
      // otherwise this could look at an earlier case's event.
      EXPECT_EQ(record->events().back().parameters["action"], engine::ad_action_name(c.action));
      EXPECT_EQ(record->events().back().parameters["ad_type"], engine::ad_type_name(c.type));
    } else {
      EXPECT_EQ(record->events().size(), before_events);
      ASSERT_EQ(warnings(), before_warnings + 1);
      EXPECT_EQ(last_line().rfind("Validation fail - ad event - " + std::string(c.field), 0), 0u) << last_line();
    }
  }
}

// Keeps every answer in a list and not just the latest, so an answer given twice would be noticed.
struct AnswerCatcher : engine::TrackingPermissionListener {
  void on_tracking_permission(TrackingAuthorization a) override { answers.push_back(a); }
  std::vector<TrackingAuthorization> answers;
};

TEST_F(GameAnalyticsTest, TheTrackingRequestIsAnsweredAtOnceWithTheConfiguredAnswer) {
  for (TrackingAuthorization answer : {TrackingAuthorization::not_determined, TrackingAuthorization::restricted,
                                       TrackingAuthorization::denied, TrackingAuthorization::authorized}) {
    // A new service for each answer, so its request count starts from zero. It gets no clock, as
    // this test sends no events.
    LocalGameAnalytics configured(record, log, nullptr, {.tracking_answer = answer});
    AnswerCatcher catcher;
    configured.request_tracking_authorization(catcher);
    // Checked straight after the request with nothing run in between, so the answer must have come
    // during the call, and exactly once.
    EXPECT_EQ(catcher.answers, std::vector<TrackingAuthorization>{answer});
    EXPECT_EQ(configured.tracking_requests(), 1);
  }
}

}  // namespace
