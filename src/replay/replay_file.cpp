/*
 * Names the file of a level's best ride and moves replays to and from disk, leaving the format and
 * its checks to encode and decode.
 */
#include "replay/replay_file.h"

#include "platform/file.h"

namespace replay {

std::filesystem::path best_ride_path(const std::filesystem::path& data_dir, int level) {
  return data_dir / kFolder / ("Level" + std::to_string(level) + ".replay");
}

DecodeResult read_file(const std::filesystem::path& path) {
  std::string why;
  const std::optional<std::string> bytes = engine::read_file(path, kMaxFileBytes, &why);
  // A file that cannot be read looks to the caller like a refused one: no replay, and a reason.
  if (!bytes) {
    DecodeResult result;
    result.error = why;
    return result;
  }
  return decode(*bytes);
}

bool write_file(const std::filesystem::path& path, const Replay& replay, std::string* error) {
  return engine::write_file_atomically(path, encode(replay), error);
}

}  // namespace replay
