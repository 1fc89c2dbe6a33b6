// Keeping an unusable database file for a person to look at: the file and its
// WAL companions are renamed to "<file>.corrupt-<timestamp>", never deleted.
#pragma once

#include <filesystem>

namespace engine {

/// Renames `path` (and its -wal and -shm files) aside; returns the new name.
std::filesystem::path move_database_aside(const std::filesystem::path& path);

}  // namespace engine
