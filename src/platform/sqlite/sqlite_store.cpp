#include "platform/sqlite/sqlite_store.h"

#include "platform/log.h"
#include "platform/sqlite/move_aside.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <system_error>

namespace engine {
namespace {

class SqliteStoreFile final : public StoreFile {
 public:
  SqliteStoreFile(sqlite3* db, Log& log) : db_(db), log_(log) {}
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

  std::map<std::string, StoreValue, std::less<>> load() override {
    std::map<std::string, StoreValue, std::less<>> out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &stmt, nullptr) != SQLITE_OK) return out;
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

  bool commit(const std::vector<StoreChange>& changes) override {
    if (!exec("BEGIN IMMEDIATE")) return false;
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
      if (sqlite3_step(stmt) != SQLITE_DONE) {
        log_.error("store: could not write \"{}\": {}", c.key, sqlite3_errmsg(db_));
        exec("ROLLBACK");
        return false;
      }
    }
    if (!exec("COMMIT")) {
      exec("ROLLBACK");
      return false;
    }
    return true;
  }

 private:
  bool exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      log_.error("store: {} failed: {}", sql, message ? message : sqlite3_errmsg(db_));
      sqlite3_free(message);
      return false;
    }
    return true;
  }

  sqlite3* db_;
  Log& log_;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
};

// Opens and checks the database; returns nullptr and the reason if the file
// is unusable.
sqlite3* open_checked(const std::filesystem::path& path, std::string& why) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    why = db ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 2000);
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=FULL;"
      "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;";
  char* message = nullptr;
  if (sqlite3_exec(db, setup, nullptr, nullptr, &message) != SQLITE_OK) {
    why = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_stmt* check = nullptr;
  std::string verdict = "no answer";
  if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr) == SQLITE_OK &&
      sqlite3_step(check) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    verdict = text ? text : "";
  } else {
    verdict = sqlite3_errmsg(db);
  }
  sqlite3_finalize(check);
  if (verdict != "ok") {
    why = "integrity check: " + verdict;
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace

std::unique_ptr<StoreFile> open_sqlite_store(const std::filesystem::path& path, Log& log) {
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  std::string why;
  sqlite3* db = open_checked(path, why);
  if (!db) {
    const std::filesystem::path aside = move_database_aside(path);
    log.error("store {} is unreadable ({}); moved it to {} and started a fresh store", path.string(), why,
              aside.string());
    db = open_checked(path, why);
  }
  if (!db) {
    // The folder itself is unusable: keep the game running on memory alone.
    log.error("store {} cannot be created ({}); progress will not be kept", path.string(), why);
    return std::make_unique<MemoryStoreFile>();
  }
  auto file = std::make_unique<SqliteStoreFile>(db, log);
  if (!file->prepare()) {
    log.error("store {} cannot be prepared; progress will not be kept", path.string());
    return std::make_unique<MemoryStoreFile>();
  }
  return file;
}

}  // namespace engine
