#include "platform/sqlite/sqlite_store.h"

#include "platform/log.h"
#include "platform/sqlite/database_file.h"

#include <fmt/format.h>
#include <sqlite3.h>

namespace engine {
namespace {

const DatabaseLayout kStoreLayout{
    .tables = {{"prefs", {{"key", 1}, {"value", 0}}}},
    // A save that returned is on disk: WAL with full synchronisation.
    .setup_sql = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;",
    .create_sql = "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;",
};

// Every key and value of the prefs table; nothing if it cannot be read.
std::map<std::string, StoreValue, std::less<>> read_prefs(sqlite3* db) {
  std::map<std::string, StoreValue, std::less<>> out;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr) != SQLITE_OK) return out;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    if (!key) continue;
    switch (sqlite3_column_type(stmt, 1)) {
      case SQLITE_INTEGER: out.emplace(key, static_cast<std::int32_t>(sqlite3_column_int64(stmt, 1))); break;
      case SQLITE_FLOAT: out.emplace(key, static_cast<float>(sqlite3_column_double(stmt, 1))); break;
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        out.emplace(key, std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, 1))));
        break;
      }
      default: break;  // nothing else is ever written
    }
  }
  sqlite3_finalize(stmt);
  return out;
}

class SqliteStoreFile final : public StoreFile {
 public:
  SqliteStoreFile(sqlite3* db, std::filesystem::path path, Log& log) : db_(db), path_(std::move(path)), log_(log) {}
  ~SqliteStoreFile() override {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    sqlite3_close(db_);
  }

  bool prepare() {
    return sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, value) VALUES(?1, ?2)", -1, &upsert_, nullptr) ==
               SQLITE_OK &&
           sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &erase_, nullptr) == SQLITE_OK;
  }

  std::map<std::string, StoreValue, std::less<>> load() override { return read_prefs(db_); }

  bool commit(const std::vector<StoreChange>& changes) override {
    std::string problem;
    const bool written = write(changes, problem);
    // A full disk fails every save until space is freed: one line when
    // saving starts to fail, one when it works again, nothing in between.
    if (!written && !failing_) {
      log_.error("store {}: saving fails ({}); the unsaved progress is kept and saved as soon as saving works again",
                 path_.string(), problem);
    } else if (written && failing_) {
      log_.info("store {}: saving works again; the progress kept meanwhile is saved", path_.string());
    }
    failing_ = !written;
    return written;
  }

 private:
  // One transaction; on failure `problem` says what went wrong and nothing
  // of it is applied.
  bool write(const std::vector<StoreChange>& changes, std::string& problem) {
    if (!exec("BEGIN IMMEDIATE", problem)) return false;
    for (const StoreChange& c : changes) {
      sqlite3_stmt* stmt = c.value ? upsert_ : erase_;
      sqlite3_reset(stmt);
      sqlite3_bind_text(stmt, 1, c.key.data(), static_cast<int>(c.key.size()), SQLITE_TRANSIENT);
      if (c.value) {
        if (const auto* i = std::get_if<std::int32_t>(&*c.value)) {
          sqlite3_bind_int64(stmt, 2, *i);
        } else if (const auto* f = std::get_if<float>(&*c.value)) {
          sqlite3_bind_double(stmt, 2, static_cast<double>(*f));
        } else {
          const auto& s = std::get<std::string>(*c.value);
          sqlite3_bind_text(stmt, 2, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
      }
      const int rc = sqlite3_step(stmt);
      sqlite3_reset(stmt);
      if (rc != SQLITE_DONE) {
        problem = fmt::format("writing {}: {}", log_quote(c.key), sqlite3_errstr(rc));
        roll_back();
        return false;
      }
    }
    if (!exec("COMMIT", problem)) {
      roll_back();
      return false;
    }
    return true;
  }

  // After a full disk or an I/O error SQLite may already have rolled the
  // transaction back itself; a second ROLLBACK would only fail.
  void roll_back() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

  bool exec(const char* sql, std::string& problem) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      problem = fmt::format("{}: {}", sql, message ? message : sqlite3_errmsg(db_));
      sqlite3_free(message);
      return false;
    }
    return true;
  }

  sqlite3* db_;
  std::filesystem::path path_;
  Log& log_;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  bool failing_ = false;  // the last save failed, and said so
};

// The game runs on memory for this run, starting from `values`.
std::unique_ptr<StoreFile> in_memory(std::map<std::string, StoreValue, std::less<>> values = {}) {
  auto file = std::make_unique<MemoryStoreFile>();
  file->values = std::move(values);
  return file;
}

}  // namespace

std::unique_ptr<StoreFile> open_sqlite_store(const std::filesystem::path& path, Log& log) {
  DatabaseFile opened = open_database_file(path, kStoreLayout);
  const std::string name = path.string();
  using Outcome = DatabaseFile::Outcome;
  switch (opened.outcome) {
    case Outcome::opened: break;
    case Outcome::fresh_after_move:
      log.error("store {} is unusable ({}); moved it to {} and started a fresh store", name, opened.why,
                opened.moved_to->string());
      break;
    case Outcome::moved_no_fresh:
      log.error(
          "store {} is unusable ({}); moved it to {}, but a fresh store cannot be made ({}): progress is kept "
          "for this run only",
          name, opened.why, opened.moved_to->string(), opened.fresh_error);
      return in_memory();
    case Outcome::unmovable:
      log.error(
          "store {} is unusable ({}) and cannot be moved aside ({}); it is left as it is and progress is kept "
          "for this run only",
          name, opened.why, opened.move_error);
      return in_memory();
    case Outcome::refused: {
      // The file is fine but may not be written now (a full disk, a
      // read-only folder): show what it holds, and leave it untouched.
      std::string why_not_read;
      if (sqlite3* db = open_database_for_reading(path, why_not_read)) {
        auto values = read_prefs(db);
        sqlite3_close(db);
        log.error(
            "store {} cannot be written ({}); it is left as it is: its progress is shown, but new progress "
            "cannot be kept in this run (the next launch tries again)",
            name, opened.why);
        return in_memory(std::move(values));
      }
      std::error_code ec;
      const bool there = std::filesystem::exists(path, ec);
      log.error("store {} cannot be {} ({}); {}progress is kept for this run only (the next launch tries again)", name,
                there ? "opened" : "created", opened.why, there ? "it is left as it is and " : "");
      return in_memory();
    }
  }
  auto file = std::make_unique<SqliteStoreFile>(opened.db, path, log);
  if (!file->prepare()) {
    log.error("store {} cannot be prepared; progress is kept for this run only", name);
    return in_memory(file->load());
  }
  return file;
}

}  // namespace engine
