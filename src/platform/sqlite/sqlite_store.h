// The store's file: one SQLite database in the data folder.
//
// The database runs in WAL mode with full synchronisation, so a save that
// returned is on disk. A file that cannot be opened, is not a database, or
// fails its integrity check is renamed aside ("<file>.corrupt-<timestamp>",
// never deleted) with one error line, and a fresh store starts in its place.
#pragma once

#include "platform/store.h"

#include <filesystem>
#include <memory>

namespace engine {

class Log;

/// Opens the store file at `path`, creating it (and its folder) if needed.
/// `log` must outlive the returned file.
std::unique_ptr<StoreFile> open_sqlite_store(const std::filesystem::path& path, Log& log);

}  // namespace engine
