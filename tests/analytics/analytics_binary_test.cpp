// The game binary's analytics: a headless run from the first scene records
// into analytics.db, --analytics-check makes the dependency check fail, and
// --analytics-report prints what was recorded.
#include "support/run_game.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

using testing::HasSubstr;

namespace {

testing_support::GameRun run_game(const std::string& args) { return testing_support::run_game(MR_GAME_BINARY, args); }

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Two processes run one after the other on the same data directory. The report can only show what
// the first one wrote to analytics.db before it ended, so this also checks that the record
// outlives the game.
TEST(AnalyticsBinary, AHeadlessRunStartsFirebaseAndTheReportShowsTheRecord) {
  testing_support::TempDir dir;
  const std::string data = " --data-dir " + dir.path().string();
  const testing_support::GameRun run = run_game("--headless --frames 300" + data);
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr("Enabling data collection."));
  EXPECT_TRUE(std::filesystem::exists(dir / "analytics.db"));

  const testing_support::GameRun report = run_game("--analytics-report" + data);
  EXPECT_EQ(report.code, 0) << report.output;
  EXPECT_THAT(report.output, HasSubstr("Analytics record " + (dir / "analytics.db").string()));
  EXPECT_THAT(report.output, HasSubstr("user properties: sign_up_method = \"Google\""));
}

// A failed check must not stop the game, so the exit code stays 0. Counting the error line, not
// just finding it, catches a check that is repeated or logged again during the 120 frames. The
// report calls the record empty, which is a different answer from the one for a missing record.
TEST(AnalyticsBinary, AFailingCheckGivesOneErrorLineAndRecordsNothing) {
  testing_support::TempDir dir;
  const std::string data = " --data-dir " + dir.path().string();
  const testing_support::GameRun run = run_game("--headless --frames 120 --analytics-check unavailable-other" + data);
  EXPECT_EQ(run.code, 0) << run.output;
  EXPECT_EQ(occurrences(run.output, "Could not resolve all Firebase dependencies: UnavailableOther"), 1u) << run.output;
  EXPECT_THAT(run.output, testing::Not(HasSubstr("Enabling data collection.")));

  const testing_support::GameRun report = run_game("--analytics-report" + data);
  EXPECT_EQ(report.code, 0);
  EXPECT_THAT(report.output, HasSubstr("The record is empty"));
}

// At 60 frames a second the two-second delay needs about 120 frames and is still running when the
// first game ends. The half-second one is over after about 30, leaving the other half of the run
// for Firebase to start.
TEST(AnalyticsBinary, TheCheckDelayHoldsFirebaseBackForItsTime) {
  testing_support::TempDir dir;
  const std::string data = " --data-dir " + dir.path().string();
  // 60 frames are one second of the headless clock: too short for a
  // two-second check, long enough for a half-second one.
  EXPECT_THAT(run_game("--headless --frames 60 --analytics-check-delay 2" + data).output,
              testing::Not(HasSubstr("Enabling data collection.")));
  EXPECT_THAT(run_game("--headless --frames 60 --analytics-check-delay 0.5" + data).output,
              HasSubstr("Enabling data collection."));
}

// The directory named here is never created, so the report has to notice that without opening a
// new database in its place, and still exit with 0.
TEST(AnalyticsBinary, TheReportOfAMissingRecordSaysSo) {
  testing_support::TempDir dir;
  const testing_support::GameRun report = run_game("--analytics-report --data-dir " + (dir / "nobody").string());
  EXPECT_EQ(report.code, 0);
  EXPECT_THAT(report.output, HasSubstr("No analytics record at"));
  EXPECT_FALSE(std::filesystem::exists(dir / "nobody")) << "the report creates nothing";
}

}  // namespace
