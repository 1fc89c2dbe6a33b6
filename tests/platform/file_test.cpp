// Whole files: read within a bound, and replaced whole or not at all, even
// when the writer is killed in the middle of it.
#include "platform/file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using testing_support::TempDir;

TEST(Files, AReplacedFileIsTheNewOneAndAReadStopsAtItsBound) {
  TempDir dir;
  const auto path = dir / "sub/folder/ride.bin";
  std::string error;
  ASSERT_TRUE(engine::write_file_atomically(path, "first version", &error)) << error;
  ASSERT_TRUE(engine::write_file_atomically(path, "second", &error)) << error;
  EXPECT_EQ(engine::read_file(path, 100, &error).value_or(""), "second");
  EXPECT_FALSE(engine::read_file(path, 5, &error));
  EXPECT_NE(error.find("larger than 5 bytes"), std::string::npos) << error;
  EXPECT_FALSE(engine::read_file(dir / "missing", 100, &error));
  EXPECT_EQ(error, "no such file");
  EXPECT_FALSE(engine::read_file(dir.path(), 100, &error));
  EXPECT_EQ(error, "not a regular file");
  // Nothing of the writes is left beside the file.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path.parent_path())) ++files;
  EXPECT_EQ(files, 1);
}

TEST(Files, AWriteThatCannotBeMadeLeavesTheOldFile) {
  TempDir dir;
  const auto path = dir / "ride.bin";
  ASSERT_TRUE(engine::write_file_atomically(path, "kept", nullptr));
  // A folder where the temporary file would go: the write cannot begin.
  std::filesystem::create_directory(dir / ("ride.bin.tmp-" + std::to_string(::getpid())));
  std::string error;
  EXPECT_FALSE(engine::write_file_atomically(path, "lost", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(engine::read_file(path, 100, nullptr).value_or(""), "kept");
  // A file where its folder should be.
  std::ofstream(dir / "plain") << "x";
  EXPECT_FALSE(engine::write_file_atomically(dir / "plain/ride.bin", "x", &error));
  EXPECT_NE(error.find("cannot be made"), std::string::npos) << error;
}

// A writer killed at any moment leaves one of the versions it wrote, whole.
TEST(Files, AWriterKilledMidWriteLeavesAWholeVersion) {
  TempDir dir;
  const auto path = dir / "ride.bin";
  const std::string a(256 * 1024, 'a');
  const std::string b(256 * 1024, 'b');
  ASSERT_TRUE(engine::write_file_atomically(path, a, nullptr));
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (int i = 0;; ++i) engine::write_file_atomically(path, i % 2 ? a : b, nullptr);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 700 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string now = engine::read_file(path, a.size() * 2, nullptr).value_or("");
    EXPECT_TRUE(now == a || now == b) << "round " << round << ": " << now.size() << " bytes";
  }
}

}  // namespace
