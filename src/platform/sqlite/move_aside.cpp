/*
 * Renames a database file and its write-ahead companions to one shared, time-stamped name.
 */
#include "platform/sqlite/move_aside.h"

#include <ctime>
#include <string>
#include <system_error>

namespace engine {
namespace {

std::string timestamp() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

}  // namespace

std::filesystem::path move_database_aside(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path target = path;
  target += ".corrupt-" + timestamp();
  // Two moves within one second would get the same name, and a POSIX rename replaces its target,
  // so a taken name gets -1, then -2.
  for (int n = 1; std::filesystem::exists(target, ec); ++n) {
    target = path;
    target += ".corrupt-" + timestamp() + "-" + std::to_string(n);
  }
  std::filesystem::rename(path, target, ec);
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = path;
    side += suffix;
    if (std::filesystem::exists(side, ec)) {
      // SQLite looks for the log under the database's full name plus "-wal", so the suffix goes
      // last.
      std::filesystem::path side_target = target;
      side_target += suffix;
      std::filesystem::rename(side, side_target, ec);
    }
  }
  return target;
}

}  // namespace engine
