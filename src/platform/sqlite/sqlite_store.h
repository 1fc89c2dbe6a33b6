// The store's file: one SQLite database in the data folder.
//
// The database runs in WAL mode with full synchronisation, so a save that
// returned is on disk. A file that is not a database, is corrupt or holds
// tables that are not the store's is renamed aside
// ("<file>.corrupt-<timestamp>", never deleted) with one error line, and a
// fresh store starts in its place. A file that the device will not let the
// game write (a full disk, a read-only folder, an I/O error) is left as it
// is: the game shows what it holds, keeps this run's progress in memory, says
// so in one line, and the next launch tries again (see database_file.h).
//
// While saving fails (the disk filled up during play), one line says so and
// the changes stay pending; the line that saving works again comes with the
// first save that succeeds.
#pragma once

#include "platform/store.h"

#include <filesystem>
#include <memory>

namespace engine {

class Log;

/// Opens the store file at `path`, creating it (and its folder) if needed;
/// never fails, falling back to memory as described above. `log` must
/// outlive the returned file.
std::unique_ptr<StoreFile> open_sqlite_store(const std::filesystem::path& path, Log& log);

}  // namespace engine
