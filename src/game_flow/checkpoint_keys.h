// The store keys of checkpoints. A level's checkpoint is its name and the
// level timer when the bike passed it, under the level's number in decimal
// without leading zeros ("CheckPoint12", "CheckPointTime12").
#pragma once

#include <string>
#include <string_view>

namespace checkpoint_keys {

/// "CheckPoint" + level: text, the name of the checkpoint last passed.
inline std::string name(int level) { return "CheckPoint" + std::to_string(level); }

/// "CheckPointTime" + level: float, the level timer in seconds at that pass.
inline std::string time(int level) { return "CheckPointTime" + std::to_string(level); }

/// Text: the checkpoint of the level being resumed, written by the loader on
/// a resume and removed when a level starts from its start; nothing reads it.
inline constexpr std::string_view kCurrent = "CurrentCheckpoint";

/// Keys that nothing writes and deleting a checkpoint removes as well.
inline constexpr std::string_view kOnlyDeleted[] = {"recording distance", "recording", "currentTime"};

}  // namespace checkpoint_keys
