// The analytics record on disk and its readable report.
#include "platform/local_analytics/analytics_record.h"

#include "platform/local_analytics/analytics_report.h"
#include "platform/local_analytics/local_firebase_analytics.h"
#include "platform/local_analytics/local_game_analytics.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using engine::AnalyticsRecord;
using testing::HasSubstr;
using testing_support::TempDir;

namespace {

// The report's lines, trailing blanks and all.
std::vector<std::string> lines_of(const std::string& text) {
  // Splitting drops only the line breaks. The spaces stay, since the report tests below compare
  // whole lines, column padding included.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Gives each test a directory of its own and a quiet log whose entries can still be counted. The
// file member is only a path built from the directory, so it must be declared after it; nothing
// exists there until a test opens a record or writes the file itself.
struct AnalyticsRecordTest : testing::Test {
  AnalyticsRecordTest() { log.set_echo(false); }
  TempDir dir;
  engine::Log log;
  std::filesystem::path file = dir / "analytics.db";
};

TEST_F(AnalyticsRecordTest, EventsSurviveAReopenWithTheirParametersInOrder) {
  {
    // This handle ends with the block, so the events checked below come from a second open of the
    // same path.
    auto record = AnalyticsRecord::open(file, log);
    engine::RecordedEvent e("firebase", "level_end");
    // The names are deliberately not in alphabetical order: a sorted container would dump level,
    // time, zone and fail the comparison below.
    e.parameters["zone"] = "desert";
    e.parameters["level"] = 7;
    e.parameters["time"] = 42.5;
    e.session = 3;
    e.run_seconds = 61.0;
    record->add_event(e);
  }
  auto record = AnalyticsRecord::open(file, log);
  const auto events = record->events("firebase");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].parameters.dump(), R"({"zone":"desert","level":7,"time":42.5})");
  EXPECT_EQ(events[0].session, 3);
  EXPECT_DOUBLE_EQ(events[0].run_seconds, 61.0);
  // The test sets no time on the event, so only the shape can be checked: UTC with milliseconds.
  EXPECT_THAT(events[0].time,
              testing::MatchesRegex(R"([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}Z)"));
  EXPECT_EQ(log.count(engine::LogLevel::error), 0u);
}

TEST_F(AnalyticsRecordTest, AnUnreadableFileIsMovedAsideAndAFreshRecordStarts) {
  {
    // The block closes the stream, which puts all the bytes on disk before the record is opened.
    std::ofstream garbage(file, std::ios::binary);
    garbage << std::string(8192, '\x5a');
  }
  auto record = AnalyticsRecord::open(file, log);
  // The damage is reported once, yet open still returns a record that takes events.
  EXPECT_EQ(log.count(engine::LogLevel::error), 1u);
  EXPECT_TRUE(log.contains("moved it to"));
  record->add_event(engine::RecordedEvent("firebase", "MainMenu"));
  EXPECT_EQ(record->events().size(), 1u);
  EXPECT_EQ(record->path(), file) << "the fresh record is on disk, not in memory";
  int aside = 0;
  // Matched by prefix, because the rest of the name is not fixed here.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    aside += entry.path().filename().string().starts_with("analytics.db.corrupt-");
  EXPECT_EQ(aside, 1);
}

TEST_F(AnalyticsRecordTest, TheReportCountsAcceptedAndRefusedEventsPerService) {
  {
    // The block ends the services and their record before the report reads the file by its path.
    auto record = AnalyticsRecord::open(file, log);
    auto queue = std::make_shared<engine::MainThreadQueue>();
    engine::LocalFirebaseAnalytics firebase(record, queue, [] { return 1.0; });
    engine::LocalGameAnalytics game(record, log, [] { return 1.0; });
    firebase.set_user_property(engine::kUserPropertySignUpMethod, "Google");
    firebase.log_event("MainMenu");
    firebase.log_event("MainMenu");
    // This name is refused, and the refusal is itself recorded as an accepted event called error.
    // That makes three accepted for firebase: two MainMenu and one error.
    firebase.log_event("adValue.CurrencyCode = USD", ", adValue.Value = 1234", ", Formate = Banner");
    game.initialize();
    game.add_ad_event(engine::AdAction::show, engine::AdType::banner, "ADMOB", " _BannerAdId unit");
    game.add_business_event("USD", 1234, "Banner", "ca-app-pub-1/2", "");
  }
  const engine::AnalyticsReport report = engine::analytics_report(file);
  EXPECT_TRUE(report.ok);
  using testing::Contains;
  using testing::StartsWith;
  const auto lines = lines_of(report.text);
  EXPECT_THAT(lines, Contains("firebase: 3 events accepted, 1 refused, 1 session"));
  EXPECT_THAT(lines, Contains("  MainMenu      2")) << "the count is right-aligned under its header";
  EXPECT_THAT(lines, Contains("  error         1"));
  EXPECT_THAT(lines, Contains(StartsWith("  adValue.CurrencyCode = USD      1  error 2: the event name holds")));
  EXPECT_THAT(lines, Contains("  user properties: sign_up_method = \"Google\""));
  EXPECT_THAT(lines, Contains("gameanalytics: 1 event accepted, 1 refused, 1 session"));
  EXPECT_THAT(lines, Contains("  ads           1"));
  EXPECT_THAT(lines, Contains(StartsWith("  business      1  Validation fail - business event - itemId")));
  // The totals add both services: 3 + 1 accepted and 1 + 1 refused.
  EXPECT_THAT(lines, Contains("In all: 4 events accepted, 2 refused."));
  // Comparing positions proves the order only because both lines were found above; a missing line
  // would give the end of the list.
  EXPECT_LT(std::find(lines.begin(), lines.end(), "  MainMenu      2"),
            std::find(lines.begin(), lines.end(), "  error         1"))
      << "the most frequent first";
}

TEST_F(AnalyticsRecordTest, TheReportSaysSoWhenThereIsNothingToShow) {
  const engine::AnalyticsReport missing = engine::analytics_report(file);
  // A record that does not exist yet is a normal state, not a failure, so ok stays true.
  EXPECT_TRUE(missing.ok);
  EXPECT_THAT(missing.text, HasSubstr("No analytics record at"));
  EXPECT_FALSE(std::filesystem::exists(file)) << "reading the report creates nothing";

  // The returned record is dropped at once, which leaves a file without events.
  AnalyticsRecord::open(file, log);
  const engine::AnalyticsReport empty = engine::analytics_report(file);
  EXPECT_TRUE(empty.ok);
  EXPECT_THAT(empty.text, HasSubstr("The record is empty"));

  std::filesystem::remove(file);
  {
    std::ofstream garbage(file, std::ios::binary);
    garbage << std::string(4096, '\x01');
  }
  const engine::AnalyticsReport unreadable = engine::analytics_report(file);
  // Only the unreadable file clears ok; the missing and the empty record above differ from each
  // other in their text alone.
  EXPECT_FALSE(unreadable.ok);
  EXPECT_THAT(unreadable.text, HasSubstr("cannot be read"));
}

}  // namespace
