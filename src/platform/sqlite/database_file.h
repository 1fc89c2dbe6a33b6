// Opening one of the game's SQLite files (the store, the analytics record)
// so that nothing a player earned is lost to a fault of the device.
//
// Two kinds of failure are told apart:
//   - the file itself is unusable: SQLite says it is not a database or is
//     corrupt, its integrity check fails, its tables are not ours, or the
//     path is not a regular file. Such a file never becomes usable, so it is
//     renamed aside ("<file>.corrupt-<timestamp>", never deleted) and a fresh
//     file starts in its place.
//   - anything else (a full disk, an I/O error, a read-only folder or file,
//     a missing permission, a file locked by another program): the file is
//     left exactly as it is. The caller runs on memory for this run and the
//     next launch tries again.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

struct sqlite3;

namespace engine {

/// One table of ours: its name and its columns in order, each with its place
/// in the primary key (1 for the first key column, 0 for none), as
/// `PRAGMA table_info` reports them.
struct TableLayout {
  std::string name;
  std::vector<std::pair<std::string, int>> columns;
};

/// What a database file of ours holds. A file may lack some of the tables
/// (`create_sql` adds them); a table that is not in the list, or one of ours
/// with other columns, makes the file foreign.
struct DatabaseLayout {
  std::vector<TableLayout> tables;
  const char* setup_sql;   ///< journal mode and other pragmas, run on every open for writing
  const char* create_sql;  ///< creates whatever table is missing ("CREATE TABLE IF NOT EXISTS ...")
};

/// The outcome of opening a file for writing.
struct DatabaseOpen {
  sqlite3* db = nullptr;  ///< open for writing, set up and checked; the caller closes it. Null on failure.
  /// On failure: true if the file itself is unusable (see above), false if
  /// the device would not let it be opened.
  bool unusable = false;
  std::string why;  ///< on failure: SQLite's or the check's words, for a log line
};

/// Opens (or creates) the file at `path` for writing, checks it and its
/// layout, and creates missing tables. Moves nothing.
DatabaseOpen open_database_for_writing(const std::filesystem::path& path, const DatabaseLayout& layout);

/// Opens the file at `path` for reading only, without creating or changing
/// anything beside it (it works in a read-only folder and on a full disk).
/// Null if it cannot be read; `why` then says why. The caller closes it.
sqlite3* open_database_for_reading(const std::filesystem::path& path, std::string& why);

/// Renames `path` (and its -wal and -shm files) aside. Returns the new name,
/// or nothing with `error` set if the file could not be renamed (then it is
/// where it was).
std::optional<std::filesystem::path> move_database_aside(const std::filesystem::path& path, std::error_code& error);

/// What open_database_file did, for the caller's one log line.
struct DatabaseFile {
  enum class Outcome {
    opened,            ///< the file opened for writing
    fresh_after_move,  ///< it was unusable, was moved aside, and a fresh file opened
    moved_no_fresh,    ///< it was unusable and was moved aside, but no fresh file could be made
    unmovable,         ///< it was unusable and could not be moved aside: it is where it was
    refused,           ///< the device refused it (full disk, read-only folder, ...): it is left as it was
  };
  Outcome outcome = Outcome::opened;
  sqlite3* db = nullptr;  ///< open for writing (opened, fresh_after_move); the caller closes it
  std::string why;        ///< why the file could not be used as it was; empty if it opened at once
  std::optional<std::filesystem::path> moved_to;  ///< where an unusable file was moved
  std::string move_error;                         ///< unmovable: why the rename failed
  std::string fresh_error;                        ///< moved_no_fresh: why no fresh file could be made
};

/// The whole policy: opens `path` for writing; an unusable file is moved
/// aside and a fresh one made; any other failure leaves the file alone.
DatabaseFile open_database_file(const std::filesystem::path& path, const DatabaseLayout& layout);

}  // namespace engine
