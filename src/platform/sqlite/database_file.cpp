#include "platform/sqlite/database_file.h"

#include "platform/log.h"

#include <fmt/format.h>
#include <sqlite3.h>

#include <cstring>
#include <ctime>

namespace engine {
namespace {

// Only these two codes say something about the file's content; every other
// failure (SQLITE_FULL, SQLITE_IOERR, SQLITE_CANTOPEN, SQLITE_READONLY,
// SQLITE_BUSY, SQLITE_PERM, ...) is about the device, and may pass.
bool says_unusable(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

DatabaseOpen failed(sqlite3* db, int code, std::string why) {
  // SQLite's words do not tell a read-only folder from a read-only file, or
  // a full disk from a broken one.
  const int primary = code & 0xff;
  const int os_error = db && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) ? sqlite3_system_errno(db) : 0;
  if (db && sqlite3_extended_errcode(db) == SQLITE_READONLY_DIRECTORY) {
    why = "its folder is read-only";
  } else if (os_error != 0) {
    why += fmt::format(": {}", std::strerror(os_error));
  }
  sqlite3_close(db);
  DatabaseOpen out;
  out.unusable = says_unusable(code);
  out.why = std::move(why);
  return out;
}

DatabaseOpen unusable(sqlite3* db, std::string why) {
  sqlite3_close(db);
  DatabaseOpen out;
  out.unusable = true;
  out.why = std::move(why);
  return out;
}

// Runs `sql` (one statement that returns one text column) and collects the
// rows; the SQLite result code, SQLITE_OK at the end.
int rows_of(sqlite3* db, const char* sql, const char* argument, std::vector<std::string>& rows) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  if (argument) sqlite3_bind_text(stmt, 1, argument, -1, SQLITE_TRANSIENT);
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const int columns = sqlite3_column_count(stmt);
    std::string row;
    for (int c = 0; c < columns; ++c) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
      if (c > 0) row += ' ';
      row += text ? text : "";
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The reason the file's tables are not ours, or nothing. Tables of ours that
// are missing are fine: the set-up creates them.
std::optional<std::string> foreign_layout(sqlite3* db, const DatabaseLayout& layout, int& rc) {
  std::vector<std::string> tables;
  rc = rows_of(db, "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
               nullptr, tables);
  if (rc != SQLITE_OK) return std::nullopt;
  for (const std::string& name : tables) {
    const TableLayout* ours = nullptr;
    for (const TableLayout& t : layout.tables) {
      if (t.name == name) ours = &t;
    }
    if (!ours) return fmt::format("it holds a table {} that is not the game's", log_quote(name));
    std::vector<std::string> columns;
    rc = rows_of(db, "SELECT name, pk FROM pragma_table_info(?1)", name.c_str(), columns);
    if (rc != SQLITE_OK) return std::nullopt;
    std::vector<std::string> expected;
    for (const auto& [column, key] : ours->columns) expected.push_back(fmt::format("{} {}", column, key));
    if (columns != expected) return fmt::format("its table {} does not have the game's columns", log_quote(name));
  }
  return std::nullopt;
}

std::string timestamp() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// A path as an SQLite file URI: every byte that could end the path or start
// an escape is percent-encoded.
std::string file_uri(const std::filesystem::path& path) {
  std::string out = "file:";
  for (const char ch : path.string()) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
        c == '_' || c == '.') {
      out += ch;
    } else {
      out += fmt::format("%{:02X}", c);
    }
  }
  return out;
}

// What SQLite's quick check finds wrong with the file, or nothing; `rc` is
// not SQLITE_OK if the check itself could not run (the file says nothing
// about its content then).
std::optional<std::string> integrity_problem(sqlite3* db, int& rc) {
  std::vector<std::string> verdict;
  rc = rows_of(db, "PRAGMA quick_check", nullptr, verdict);
  if (rc != SQLITE_OK || (verdict.size() == 1 && verdict[0] == "ok")) return std::nullopt;
  return "integrity check: " + (verdict.empty() ? std::string("no answer") : verdict[0]);
}

bool readable(sqlite3* db, std::string& why) {
  int rc = SQLITE_OK;
  if (const auto problem = integrity_problem(db, rc)) {
    why = *problem;
    return false;
  }
  if (rc != SQLITE_OK) why = sqlite3_errmsg(db);
  return rc == SQLITE_OK;
}

}  // namespace

DatabaseOpen open_database_for_writing(const std::filesystem::path& path, const DatabaseLayout& layout) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    // A folder (or a device) where the file belongs never becomes a database.
    return unusable(nullptr,
                    std::filesystem::is_directory(status) ? "a folder, not a database file" : "not a regular file");
  }
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return failed(db, rc, db ? sqlite3_errmsg(db) : "cannot open");
  // SQLite falls back to reading a file it may not write.
  if (sqlite3_db_readonly(db, "main") == 1) return failed(db, SQLITE_READONLY, "the file is read-only");
  sqlite3_busy_timeout(db, 2000);

  // Check before changing anything, so that a file that is not ours is moved
  // aside as it was found.
  if (const auto problem = integrity_problem(db, rc)) return unusable(db, *problem);
  if (rc != SQLITE_OK) return failed(db, rc, sqlite3_errmsg(db));
  if (const auto foreign = foreign_layout(db, layout, rc)) return unusable(db, *foreign);
  if (rc != SQLITE_OK) return failed(db, rc, sqlite3_errmsg(db));

  for (const char* sql : {layout.setup_sql, layout.create_sql}) {
    char* message = nullptr;
    rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
      std::string why = message ? message : sqlite3_errmsg(db);
      sqlite3_free(message);
      return failed(db, rc, std::move(why));
    }
  }
  DatabaseOpen out;
  out.db = db;
  return out;
}

sqlite3* open_database_for_reading(const std::filesystem::path& path, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    why = "there is no file to read";
    return nullptr;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(db, 2000);
    if (readable(db, why)) return db;
  } else {
    why = db ? sqlite3_errmsg(db) : "cannot open";
  }
  sqlite3_close(db);
  // A WAL database needs its -shm file even to be read, and a read-only
  // folder or a full disk cannot make one. Without a WAL file the main file
  // holds everything, and SQLite reads it as it is, touching nothing beside it.
  std::filesystem::path wal = path;
  wal += "-wal";
  const bool has_wal = std::filesystem::exists(wal, ec) && std::filesystem::file_size(wal, ec) > 0;
  if (has_wal) return nullptr;
  db = nullptr;
  const std::string uri = file_uri(path) + "?immutable=1";
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) ==
          SQLITE_OK &&
      readable(db, why)) {
    return db;
  }
  sqlite3_close(db);
  return nullptr;
}

std::optional<std::filesystem::path> move_database_aside(const std::filesystem::path& path, std::error_code& error) {
  std::error_code ec;
  std::filesystem::path target = path;
  target += ".corrupt-" + timestamp();
  for (int n = 1; std::filesystem::exists(target, ec); ++n) {
    target = path;
    target += ".corrupt-" + timestamp() + "-" + std::to_string(n);
  }
  std::filesystem::rename(path, target, error);
  if (error) return std::nullopt;
  // The companions belong to the old file; a fresh file must not find them.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::filesystem::path side = path;
    side += suffix;
    if (!std::filesystem::exists(side, ec)) continue;
    std::filesystem::path side_target = target;
    side_target += suffix;
    std::filesystem::rename(side, side_target, error);
    if (error) return std::nullopt;
  }
  return target;
}

DatabaseFile open_database_file(const std::filesystem::path& path, const DatabaseLayout& layout) {
  DatabaseFile out;
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    out.outcome = DatabaseFile::Outcome::refused;
    out.why = fmt::format("its folder cannot be made: {}", ec.message());
    return out;
  }
  DatabaseOpen first = open_database_for_writing(path, layout);
  if (first.db) {
    out.db = first.db;
    return out;
  }
  out.why = first.why;
  if (!first.unusable) {
    out.outcome = DatabaseFile::Outcome::refused;
    return out;
  }
  std::error_code move_error;
  out.moved_to = move_database_aside(path, move_error);
  if (!out.moved_to) {
    out.outcome = DatabaseFile::Outcome::unmovable;
    out.move_error = move_error.message();
    return out;
  }
  DatabaseOpen fresh = open_database_for_writing(path, layout);
  if (!fresh.db) {
    out.outcome = DatabaseFile::Outcome::moved_no_fresh;
    out.fresh_error = fresh.why;
    return out;
  }
  out.outcome = DatabaseFile::Outcome::fresh_after_move;
  out.db = fresh.db;
  return out;
}

}  // namespace engine
