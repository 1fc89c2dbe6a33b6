// Replay files: the best ride of each level kept in the data folder, and
// any replay file read with its reason for refusal.
#pragma once

#include "replay/replay.h"

#include <filesystem>
#include <string>

namespace replay {

/// The folder of the best rides, under the data folder.
inline constexpr const char* kFolder = "replays";

/// Where the best ride of `level` is kept: DATA/replays/LevelN.replay.
std::filesystem::path best_ride_path(const std::filesystem::path& data_dir, int level);

/// Reads the replay file at `path` (at most kMaxFileBytes): the replay, or
/// why it is none.
DecodeResult read_file(const std::filesystem::path& path);

/// Writes `replay` to `path`, whole or not at all (a crash or a kill during
/// the write leaves the old file). False, with `error` set, if it could not.
bool write_file(const std::filesystem::path& path, const Replay& replay, std::string* error);

}  // namespace replay
