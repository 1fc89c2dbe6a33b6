/*
 * Checks a key-value store kept in a SQLite file, mostly by writing through one store and reading
 * back through another opened on the same path. A write is visible at once through its own store,
 * but reaches the file only with save(). The tests share a temporary folder and a log whose counts
 * show whether trouble was reported, and how often. The last test moves the writer into a child
 * process and kills it, so that no orderly shutdown can help the data reach the disk.
 */
#include "platform/store.h"

#include "platform/log.h"
#include "platform/sqlite/sqlite_store.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <fstream>

using engine::Log;
using engine::Store;
using testing_support::TempDir;

namespace {

struct StoreTest : testing::Test {
  StoreTest() { log.set_echo(false); }
  // The path is the same on each call, so a second open() sees what the first store left in the
  // file.
  std::unique_ptr<Store> open() {
    return std::make_unique<Store>(engine::open_sqlite_store(dir / "store.db", log), log);
  }
  TempDir dir;
  Log log;
};

TEST_F(StoreTest, ValuesSurviveAReopenWithTheirTypes) {
  {
    auto store = open();
    store->set_int("levelMax", 6);
    // 42.3 has no exact binary form, so the later read also shows that the float comes back from
    // the file undamaged.
    store->set_float("best7", 42.3f);
    store->set_string("CheckPoint5", "Checkpoint B");
    store->set_int("gone", 1);
    store->remove("gone");
    EXPECT_EQ(store->get_int("levelMax"), 6) << "a write is read back at once";
    EXPECT_TRUE(store->save());
  }
  auto store = open();
  EXPECT_EQ(store->get_int("levelMax"), 6);
  EXPECT_FLOAT_EQ(store->get_float("best7"), 42.3f);
  EXPECT_EQ(store->get_string("CheckPoint5"), "Checkpoint B");
  EXPECT_FALSE(store->has("gone"));
  EXPECT_EQ(store->get_int("absent", 31), 31);
}

TEST_F(StoreTest, UnsavedWritesAreNotOnDisk) {
  {
    auto store = open();
    store->set_int("a", 1);
    store->save();
    // Set after the last save, so it must be lost when the store goes out of scope: closing is not
    // an implicit save.
    store->set_int("b", 2);
  }
  auto store = open();
  EXPECT_TRUE(store->has("a"));
  EXPECT_FALSE(store->has("b"));
}

TEST_F(StoreTest, ReadingAnotherTypeGivesTheDefaultAndOneLine) {
  auto store = open();
  store->set_string("levelMax", "six");
  // The default is 1 rather than 0, so a failed conversion of "six" to 0 could not pass for it.
  EXPECT_EQ(store->get_int("levelMax", 1), 1);
  EXPECT_EQ(log.count(engine::LogLevel::warning), 1u);
  store->set_int("levelMax", 6);
  EXPECT_EQ(store->get_int("levelMax", 1), 6) << "a write may change the type";
}

TEST_F(StoreTest, ACorruptFileIsMovedAsideAndAFreshStoreStarts) {
  {
    std::ofstream garbage(dir / "store.db", std::ios::binary);
    // A SQLite database starts with a fixed header text, which this run of one repeated byte
    // lacks.
    garbage << std::string(8192, '\x5a');
  }
  auto store = open();
  EXPECT_EQ(log.count(engine::LogLevel::error), 1u);
  EXPECT_TRUE(log.contains("moved it to"));
  EXPECT_TRUE(store->keys().empty());
  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("store.db.corrupt-")) {
      ++aside;
      EXPECT_EQ(std::filesystem::file_size(entry.path()), 8192u) << "kept, never deleted";
    }
  }
  EXPECT_EQ(aside, 1);
  store->set_int("levelMax", 2);
  EXPECT_TRUE(store->save());
}

TEST_F(StoreTest, APathThatIsAFolderIsMovedAsideToo) {
  std::filesystem::create_directories(dir / "store.db");
  auto store = open();
  store->set_int("x", 1);
  EXPECT_TRUE(store->save());
  // The first store is still open here, so the value must come from the file and not from its
  // memory.
  EXPECT_EQ(open()->get_int("x"), 1);
}

// A child process writes and saves in a loop, telling the parent after each
// save returned; the parent kills it with SIGKILL in the middle and finds
// every acknowledged value.
TEST_F(StoreTest, EveryAcknowledgedSaveSurvivesAKill) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipe_fds[0]);
    Log child_log;
    child_log.set_echo(false);
    // Opened after the fork, because a SQLite connection must not be carried into a child process.
    Store store(engine::open_sqlite_store(dir / "store.db", child_log), child_log);
    for (std::int32_t i = 1;; ++i) {
      store.set_int("counter", i);
      store.set_string("key" + std::to_string(i), "value" + std::to_string(i));
      // _exit runs no destructors, so the child does not tear down its copy of the fixture. An
      // exit code also fails the WIFSIGNALED check in the parent.
      if (!store.save()) ::_exit(3);
      if (::write(pipe_fds[1], &i, sizeof i) != sizeof i) ::_exit(4);
    }
  }
  ::close(pipe_fds[1]);
  std::int32_t acknowledged = 0;
  std::int32_t value = 0;
  while (acknowledged < 200 && ::read(pipe_fds[0], &value, sizeof value) == sizeof value) acknowledged = value;
  ::kill(child, SIGKILL);
  // Acknowledgements already in the pipe count too.
  while (::read(pipe_fds[0], &value, sizeof value) == sizeof value) acknowledged = value;
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer was killed, not finished";
  ASSERT_GE(acknowledged, 200);

  {
    // Plain SQLite looks at the file first, before open() could move a damaged one aside and hide
    // the damage behind a fresh store.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "store.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
  }
  auto store = open();
  // The kill can land between a save and its acknowledgement, so the counter may be ahead: 201 on
  // disk, say, with 200 acknowledged.
  EXPECT_GE(store->get_int("counter"), acknowledged);
  for (std::int32_t i = 1; i <= acknowledged; ++i) {
    ASSERT_EQ(store->get_string("key" + std::to_string(i)), "value" + std::to_string(i)) << "key " << i;
  }
  EXPECT_EQ(log.count(engine::LogLevel::error), 0u);
}

}  // namespace
