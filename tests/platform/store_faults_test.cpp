// The store and the analytics record on a hostile device: a disk that is full
// at launch or fills during play, a failing disk, a read-only data folder,
// files that are not ours, and a kill in the middle of saves. Whatever
// happens, nothing a save acknowledged is lost, and a file is moved aside
// only when it can never be used.
#include "platform/local_analytics/analytics_record.h"
#include "platform/local_analytics/analytics_report.h"
#include "platform/log.h"
#include "platform/sqlite/sqlite_store.h"
#include "platform/store.h"
#include "support/faulty_disk.h"
#include "support/temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <fstream>
#include <functional>
#include <sstream>

using engine::Log;
using engine::LogLevel;
using engine::Store;
using testing::HasSubstr;
using testing::Not;
using testing_support::FaultyDisk;
using testing_support::TempDir;

namespace {

// What a player has earned, as the game stores it.
const std::map<std::string, engine::StoreValue, std::less<>> kProgress{
    {"levelMax", std::int32_t{9}},
    {"levelMax1", std::int32_t{20}},
    {"levelMax2", std::int32_t{31}},
    {"best3", 42.5f},
    {"best17", 61.25f},
    {"CheckPoint5", std::string("Checkpoint B")},
    {"CheckPointTime5", std::int32_t{18}},
};

std::map<std::string, engine::StoreValue, std::less<>> everything_in(const Store& store) {
  std::map<std::string, engine::StoreValue, std::less<>> out;
  for (const std::string& key : store.keys()) out.emplace(key, *store.value(key));
  return out;
}

std::vector<std::string> files_in(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

int moved_aside(const std::filesystem::path& dir) {
  int n = 0;
  for (const std::string& name : files_in(dir)) n += name.find(".corrupt-") != std::string::npos;
  return n;
}

std::string bytes_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string error_lines(const Log& log) {
  std::string out;
  for (const engine::LogLine& line : log.lines()) {
    if (line.level == LogLevel::error) out += line.text + "\n";
  }
  return out;
}

struct StoreFaults : testing::Test {
  StoreFaults() { log.set_echo(false); }
  std::unique_ptr<Store> open() { return std::make_unique<Store>(engine::open_sqlite_store(file, log), log); }
  void save_progress() {
    auto store = open();
    for (const auto& [key, value] : kProgress) store->set(key, value);
    ASSERT_TRUE(store->save());
  }
  TempDir dir;
  std::filesystem::path file = dir / "store.db";
  Log log;
};

// A full disk (SQLite cannot make the -shm and -wal files) and a failing one
// say nothing about the file: it stays, untouched, and once the fault is gone
// every value is there. Each launch under the fault says so in one line and
// makes no copy.
TEST_F(StoreFaults, ADiskFaultAtLaunchLeavesTheFileAndItsProgress) {
  struct Case {
    FaultyDisk::Fault fault;
    const char* said;
    bool progress_shown;  // the file can still be read
  } cases[] = {
      {FaultyDisk::Fault::full, "cannot be written", true},
      {FaultyDisk::Fault::io_error, "cannot be opened", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    save_progress();
    const std::string before = bytes_of(file);
    FaultyDisk disk;
    disk.set(c.fault);
    for (int launch = 0; launch < 3; ++launch) {
      log.clear();
      auto store = open();
      EXPECT_EQ(log.count(LogLevel::error), 1u) << error_lines(log);
      EXPECT_TRUE(log.contains(c.said)) << error_lines(log);
      EXPECT_TRUE(log.contains("it is left as it is")) << error_lines(log);
      EXPECT_FALSE(log.contains("moved")) << error_lines(log);
      if (c.progress_shown) {
        EXPECT_EQ(everything_in(*store), kProgress) << "the player sees their levels for the run";
      }
      store->set_int("levelMax", 10);
      EXPECT_TRUE(store->save()) << "the run goes on in memory";
    }
    EXPECT_GT(disk.failures(), 0) << "the fault was met";
    disk.set(FaultyDisk::Fault::none);
    EXPECT_EQ(moved_aside(dir.path()), 0) << "no launch took the file for a corrupt one";
    EXPECT_EQ(bytes_of(file), before);
    log.clear();
    auto store = open();
    EXPECT_EQ(everything_in(*store), kProgress) << "every level and best time is back";
    EXPECT_EQ(log.count(LogLevel::error), 0u) << error_lines(log);
    store->set_int("levelMax", 10);
    EXPECT_TRUE(store->save());
  }
}

// The disk fills up during a ride: every save fails until space is freed.
// One line says so, not two per save; the writes stay pending, and the
// first save after the space is back writes them all.
TEST_F(StoreFaults, ADiskThatFillsDuringPlaySaysSoOnceAndKeepsThePendingWrites) {
  FaultyDisk disk;
  auto store = open();
  store->set_int("levelMax", 1);
  ASSERT_TRUE(store->save());
  disk.set(FaultyDisk::Fault::full);
  for (int i = 0; i < 20; ++i) {
    store->set_int("CheckPointTime" + std::to_string(i), i);
    EXPECT_FALSE(store->save());
  }
  EXPECT_EQ(log.count(LogLevel::error), 1u) << error_lines(log);
  EXPECT_TRUE(log.contains("saving fails")) << error_lines(log);
  EXPECT_FALSE(log.contains("ROLLBACK")) << error_lines(log);
  EXPECT_EQ(store->unsaved_changes(), 20u);

  disk.set(FaultyDisk::Fault::none);
  store->set_int("levelMax", 2);
  EXPECT_TRUE(store->save());
  EXPECT_TRUE(log.contains("saving works again"));
  EXPECT_EQ(log.count(LogLevel::error), 1u) << "nothing more went wrong";
  EXPECT_EQ(store->unsaved_changes(), 0u);
  store.reset();
  store = open();
  EXPECT_EQ(store->get_int("levelMax"), 2);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(store->get_int("CheckPointTime" + std::to_string(i), -1), i) << i;
}

// Files that can never be the store: moved aside as they were, with the
// reason in the one line, and a fresh store starts; the next launch is quiet.
TEST_F(StoreFaults, AFileWhoseTablesAreNotTheStoresIsMovedAsideWithItsReason) {
  struct Case {
    const char* sql;
    const char* reason;
  } cases[] = {
      {"CREATE TABLE prefs(a, b, c)", "its table \"prefs\" does not have the game's columns"},
      {"CREATE TABLE prefs(key, value)", "its table \"prefs\" does not have the game's columns"},  // no key
      {"CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID; CREATE TABLE scores(x)",
       "it holds a table \"scores\" that is not the game's"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    std::filesystem::remove_all(dir.path());
    std::filesystem::create_directories(dir.path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const std::string foreign = bytes_of(file);
    log.clear();
    {
      auto store = open();
      EXPECT_EQ(log.count(LogLevel::error), 1u) << error_lines(log);
      EXPECT_TRUE(log.contains(c.reason)) << error_lines(log);
      EXPECT_TRUE(log.contains("moved it to")) << error_lines(log);
      store->set_int("levelMax", 2);
      EXPECT_TRUE(store->save());
    }
    ASSERT_EQ(moved_aside(dir.path()), 1) << testing::PrintToString(files_in(dir.path()));
    for (const std::string& name : files_in(dir.path())) {
      const bool the_file =
          name.find(".corrupt-") != std::string::npos && !name.ends_with("-wal") && !name.ends_with("-shm");
      if (the_file) { EXPECT_EQ(bytes_of(dir / name), foreign) << "kept as it was found"; }
    }
    log.clear();
    EXPECT_EQ(open()->get_int("levelMax"), 2);
    EXPECT_EQ(log.count(LogLevel::error), 0u) << error_lines(log);
  }
}

// A child process writes and saves in a loop on a disk that is full for a
// while, then free again, over and over; it tells the parent after each save
// that returned true. The parent kills it in the middle and finds every
// acknowledged value, in a file that passes its integrity check.
TEST_F(StoreFaults, EveryAcknowledgedSaveSurvivesAKillOnADiskThatFillsAndFrees) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    FaultyDisk disk;
    Log child_log;
    child_log.set_echo(false);
    Store store(engine::open_sqlite_store(file, child_log), child_log);
    for (std::int32_t i = 1;; ++i) {
      disk.set(i % 10 < 4 ? FaultyDisk::Fault::full : FaultyDisk::Fault::none);
      store.set_int("counter", i);
      store.set_string("key" + std::to_string(i), "value" + std::to_string(i));
      if (store.save() && ::write(pipe_fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
    }
  }
  ::close(pipe_fds[1]);
  std::int32_t acknowledged = 0;
  std::int32_t value = 0;
  while (acknowledged < 200 && ::read(pipe_fds[0], &value, sizeof value) == sizeof value) acknowledged = value;
  ::kill(child, SIGKILL);
  while (::read(pipe_fds[0], &value, sizeof value) == sizeof value) acknowledged = value;
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was killed, not finished";
  ASSERT_GE(acknowledged, 200);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* check = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
  sqlite3_finalize(check);
  sqlite3_close(db);
  auto store = open();
  EXPECT_GE(store->get_int("counter"), acknowledged);
  for (std::int32_t i = 1; i <= acknowledged; ++i) {
    ASSERT_EQ(store->get_string("key" + std::to_string(i)), "value" + std::to_string(i)) << "key " << i;
  }
  EXPECT_EQ(log.count(LogLevel::error), 0u) << error_lines(log);
  EXPECT_EQ(moved_aside(dir.path()), 0);
}

// Runs `body` in a child process that, like a player's account, may not
// write into a folder it has made read-only; returns what `body` returned
// (and how the child failed, if it did), or nothing if such a process cannot
// be made here. Root may write anywhere,
// so as root the child first enters a user namespace of its own, where the
// files it does not map are judged by their permission bits alone.
std::optional<std::string> without_root(const std::function<std::string()>& body) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    ::close(pipe_fds[0]);
    if (::geteuid() == 0 && ::unshare(CLONE_NEWUSER) != 0) ::_exit(3);
    const std::string out = body();
    const ssize_t written = ::write(pipe_fds[1], out.data(), out.size());
    ::_exit(written == static_cast<ssize_t>(out.size()) ? 0 : 4);
  }
  ::close(pipe_fds[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) out += "\nthe child failed with status " + std::to_string(status);
  return out;
}

// What a launch in the folder logs (error lines) and shows, as text.
std::string launch(const std::filesystem::path& dir) {
  Log log;
  log.set_echo(false);
  std::string out;
  {
    Store store(engine::open_sqlite_store(dir / "store.db", log), log);
    for (const std::string& key : store.keys())
      out += "shown " + key + "=" + engine::store_value_text(*store.value(key)) + "\n";
    store.set_int("levelMax", 10);
    out += store.save() ? "saved\n" : "not saved\n";
    auto record = engine::AnalyticsRecord::open(dir / "analytics.db", log);
    record->add_event(engine::RecordedEvent("firebase", "MainMenu"));
    out += "events " + std::to_string(record->events().size()) + "\n";
  }
  out += engine::analytics_report(dir / "analytics.db").ok ? "report read\n" : "report not read\n";
  out += error_lines(log);
  return out;
}

// A read-only data folder: the store is read and shown, one line says new
// progress cannot be kept, and nothing is moved or changed. A corrupt file
// there cannot be moved aside, and the line says so instead of claiming it.
TEST_F(StoreFaults, AReadOnlyFolderShowsTheProgressAndMovesNothing) {
  save_progress();
  {
    auto record = engine::AnalyticsRecord::open(dir / "analytics.db", log);
    record->add_event(engine::RecordedEvent("firebase", "MainMenu"));
  }
  const std::vector<std::string> files = files_in(dir.path());
  const std::string store_bytes = bytes_of(file);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const auto out = without_root([&] { return launch(dir.path()); });
  ::chmod(dir.path().c_str(), 0755);
  if (!out) GTEST_SKIP() << "no process without write access can be made here";
  EXPECT_THAT(*out, Not(HasSubstr("the child failed")));

  EXPECT_THAT(*out, HasSubstr("shown levelMax=9\nshown levelMax1=20\n"));
  EXPECT_THAT(*out, HasSubstr("shown CheckPoint5=\"Checkpoint B\"\n"));
  EXPECT_THAT(*out, HasSubstr("shown levelMax2=31\nsaved\n")) << "the run goes on in memory";
  EXPECT_THAT(*out, HasSubstr("store " + file.string() + " cannot be written (its folder is read-only)"));
  EXPECT_THAT(*out, HasSubstr("new progress cannot be kept"));
  EXPECT_THAT(*out, HasSubstr("events 1\n")) << "the record runs in memory";
  EXPECT_THAT(*out, HasSubstr("report read\n")) << "--analytics-report reads a record it may not write";
  EXPECT_THAT(*out, Not(HasSubstr("moved")));
  EXPECT_EQ(files_in(dir.path()), files);
  EXPECT_EQ(bytes_of(file), store_bytes);

  {
    std::ofstream garbage(file, std::ios::binary | std::ios::trunc);
    garbage << std::string(8192, '\x5a');
  }
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const auto corrupt = without_root([&] { return launch(dir.path()); });
  ::chmod(dir.path().c_str(), 0755);
  ASSERT_TRUE(corrupt.has_value());
  EXPECT_THAT(*corrupt, HasSubstr("is unusable (file is not a database) and cannot be moved aside"));
  EXPECT_THAT(*corrupt, Not(HasSubstr("moved it to")));
  EXPECT_EQ(files_in(dir.path()), files);
  EXPECT_EQ(bytes_of(file), std::string(8192, '\x5a'));
}

struct AnalyticsRecordFaults : StoreFaults {
  std::filesystem::path record_file = dir / "analytics.db";
};

// The record follows the store's rule: a full disk leaves it, and the events
// are all there after the space is freed, with no copies made.
TEST_F(AnalyticsRecordFaults, AFullDiskAtLaunchLeavesTheRecord) {
  {
    auto record = engine::AnalyticsRecord::open(record_file, log);
    for (int i = 0; i < 5; ++i) record->add_event(engine::RecordedEvent("firebase", "MainMenu"));
  }
  {
    FaultyDisk disk;
    disk.set(FaultyDisk::Fault::full);
    for (int launch = 0; launch < 3; ++launch) {
      log.clear();
      auto record = engine::AnalyticsRecord::open(record_file, log);
      EXPECT_EQ(log.count(LogLevel::error), 1u) << error_lines(log);
      EXPECT_TRUE(log.contains("it is left as it is")) << error_lines(log);
      EXPECT_TRUE(record->path().empty()) << "in memory for the run";
      record->add_event(engine::RecordedEvent("firebase", "LevelStart"));
    }
  }
  EXPECT_EQ(moved_aside(dir.path()), 0) << testing::PrintToString(files_in(dir.path()));
  log.clear();
  auto record = engine::AnalyticsRecord::open(record_file, log);
  EXPECT_EQ(record->events().size(), 5u);
  EXPECT_EQ(log.count(LogLevel::error), 0u) << error_lines(log);
}

TEST_F(AnalyticsRecordFaults, ARecordWhoseTablesAreNotOursIsMovedAsideWithItsReason) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(record_file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE events(x)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  auto record = engine::AnalyticsRecord::open(record_file, log);
  EXPECT_EQ(log.count(LogLevel::error), 1u) << error_lines(log);
  EXPECT_TRUE(log.contains("its table \"events\" does not have the game's columns); moved it to")) << error_lines(log);
  record->add_event(engine::RecordedEvent("firebase", "MainMenu"));
  EXPECT_EQ(record->events().size(), 1u);
  EXPECT_EQ(record->path(), record_file);
  EXPECT_EQ(log.count(LogLevel::error), 1u) << "the fresh record takes events: " << error_lines(log);
  EXPECT_EQ(moved_aside(dir.path()), 1);
}

}  // namespace
