/*
 * Keeps accepted events, refusals, event names, user properties and settings in one SQLite
 * connection, which the record owns and closes. Opening for writing settles on the file or, when
 * that cannot be used, a database in memory with the same tables, so the other methods need not
 * know which they have. Each read or write prepares a Statement, binds its values and steps it
 * within the one call. Writes report their result to write_done or write_failed, which share
 * failing_ so that a run of failures is logged once.
 */
#include "platform/local_analytics/analytics_record.h"

#include "platform/assert.h"
#include "platform/log.h"
#include "platform/sqlite/database_file.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>
#include <system_error>

namespace engine {
namespace {

// The number beside each column is its place in the primary key, with 0 for a column outside it:
// event_names has service 1 and name 2. These lists repeat what create_sql declares, so a change
// to a table has to be made in both. The in-memory record runs create_sql too, but not setup_sql.
const DatabaseLayout kRecordLayout{
    .tables =
        {
            {"events",
             {{"id", 1},
              {"service", 0},
              {"name", 0},
              {"parameters", 0},
              {"time", 0},
              {"run_seconds", 0},
              {"session", 0}}},
            {"refusals", {{"id", 1}, {"service", 0}, {"name", 0}, {"reason", 0}, {"time", 0}, {"run_seconds", 0}}},
            {"event_names", {{"service", 1}, {"name", 2}}},
            {"user_properties", {{"service", 1}, {"name", 2}, {"value", 0}, {"time", 0}}},
            {"settings", {{"service", 1}, {"key", 2}, {"value", 0}}},
        },
    // Events are worth keeping but not worth a disk flush each: WAL with
    // normal synchronisation survives a crash of the game, if not of the
    // machine.
    .setup_sql = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;",
    .create_sql =
        "CREATE TABLE IF NOT EXISTS events(id INTEGER PRIMARY KEY, service TEXT NOT NULL, name TEXT NOT NULL,"
        " parameters TEXT NOT NULL, time TEXT NOT NULL, run_seconds REAL NOT NULL, session INTEGER NOT NULL);"
        "CREATE TABLE IF NOT EXISTS refusals(id INTEGER PRIMARY KEY, service TEXT NOT NULL, name TEXT NOT NULL,"
        " reason TEXT NOT NULL, time TEXT NOT NULL, run_seconds REAL NOT NULL);"
        "CREATE TABLE IF NOT EXISTS event_names(service TEXT NOT NULL, name TEXT NOT NULL,"
        " PRIMARY KEY(service, name)) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS user_properties(service TEXT NOT NULL, name TEXT NOT NULL, value TEXT NOT NULL,"
        " time TEXT NOT NULL, PRIMARY KEY(service, name)) WITHOUT ROWID;"
        "CREATE TABLE IF NOT EXISTS settings(service TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
        " PRIMARY KEY(service, key)) WITHOUT ROWID;"
        "PRAGMA user_version=1;",
};

// One prepared statement, finalised when it goes out of scope.
class Statement {
 public:
  // The -1 lets SQLite read the SQL up to its terminating zero. If preparing fails, stmt_ stays
  // null: run and next then return false without stepping, and finalising null does nothing.
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(stmt_); }
  // A copy would finalise the same statement twice.
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool ok() const { return ok_; }
  // Parameters count from 1. SQLITE_TRANSIENT makes SQLite take its own copy at once, which
  // matters for temporaries such as the now_text() result in set_user_property: it is gone before
  // run is called.
  Statement& bind(int index, std::string_view text) {
    // An empty view may have no data pointer, which SQLite would bind as NULL.
    sqlite3_bind_text(stmt_, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
  }
  Statement& bind(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
    return *this;
  }
  /// Runs a statement that returns no rows.
  bool run() { return ok_ && sqlite3_step(stmt_) == SQLITE_DONE; }
  /// Steps to the next row; false at the end.
  bool next() { return ok_ && sqlite3_step(stmt_) == SQLITE_ROW; }
  // Columns count from 0, unlike bound parameters. The text is fetched before its byte count so
  // that the count belongs to the UTF-8 form, and it is copied because SQLite's buffer lasts only
  // until the next step or the finalising. A NULL column gives an empty string.
  std::string text(int column) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
  }
  std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
  double real(int column) const { return sqlite3_column_double(stmt_, column); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool ok_ = false;
};

// A record in memory, for tests and for a run whose file the device refused.
sqlite3* open_in_memory() {
  // SQLite can hand back a connection even when opening fails, so both kinds of failure go through
  // the same close; closing null does nothing. NOMUTEX leaves out the connection's own locking, so
  // two threads must not use it at the same time.
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
          SQLITE_OK ||
      sqlite3_exec(db, kRecordLayout.create_sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// Text that does not parse, or parses to something other than an object, becomes an empty object
// without an exception, so one bad row does not stop events() from returning the others.
nlohmann::ordered_json parse_parameters(const std::string& text) {
  auto parsed = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return nlohmann::ordered_json::object();
  return parsed;
}

}  // namespace

// Takes over db; the destructor closes it.
AnalyticsRecord::AnalyticsRecord(sqlite3* db, std::filesystem::path path, Log* log)
    : db_(db), path_(std::move(path)), log_(log) {}

// sqlite3_close refuses while a statement is still open. Statements here are locals of the methods
// that use them, so none is left by now.
AnalyticsRecord::~AnalyticsRecord() { sqlite3_close(db_); }

// The outcomes that break go on with the connection in opened.db; the others return a record in
// memory, whose path is empty.
std::shared_ptr<AnalyticsRecord> AnalyticsRecord::open(const std::filesystem::path& path, Log& log) {
  auto in_memory = [&log] {
    sqlite3* db = open_in_memory();
    // The constructor is private, so std::make_shared could not reach it.
    MR_ASSERT(db != nullptr);  // an in-memory database only fails when memory does
    return std::shared_ptr<AnalyticsRecord>(new AnalyticsRecord(db, {}, &log));
  };
  if (path.empty()) return in_memory();
  DatabaseFile opened = open_database_file(path, kRecordLayout);
  const std::string name = path.string();
  using Outcome = DatabaseFile::Outcome;
  switch (opened.outcome) {
    case Outcome::opened: break;
    case Outcome::fresh_after_move:
      log.error("analytics record {} is unusable ({}); moved it to {} and started a fresh record", name, opened.why,
                opened.moved_to->string());
      break;
    case Outcome::moved_no_fresh:
      log.error(
          "analytics record {} is unusable ({}); moved it to {}, but a fresh record cannot be made ({}): events "
          "are kept for this run only",
          name, opened.why, opened.moved_to->string(), opened.fresh_error);
      return in_memory();
    case Outcome::unmovable:
      log.error(
          "analytics record {} is unusable ({}) and cannot be moved aside ({}); it is left as it is and events "
          "are kept for this run only",
          name, opened.why, opened.move_error);
      return in_memory();
    case Outcome::refused: {
      // The error code overload keeps a failed lookup from throwing; it counts as not there. The
      // answer only chooses the wording of the log line.
      std::error_code ec;
      const bool there = std::filesystem::exists(path, ec);
      log.error(
          "analytics record {} cannot be {} ({}); {}events are kept for this run only (the next launch tries "
          "again)",
          name, there ? "opened" : "created", opened.why, there ? "it is left as it is and " : "");
      return in_memory();
    }
  }
  return std::shared_ptr<AnalyticsRecord>(new AnalyticsRecord(opened.db, path, &log));
}

// The text put in why matters to the caller: analytics_report compares it with "missing" to tell a
// record not yet made from one it cannot read. The record gets no log, so write_failed stays
// silent for it.
std::shared_ptr<AnalyticsRecord> AnalyticsRecord::open_read_only(const std::filesystem::path& path, std::string& why) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    why = "missing";
    return nullptr;
  }
  sqlite3* db = open_database_for_reading(path, why);
  if (!db) return nullptr;
  // Preparing is the whole test, and the statement is never stepped. It fails if there is no
  // events table, while an empty table passes.
  Statement has_events(db, "SELECT 1 FROM events LIMIT 1");
  if (!has_events.ok()) {
    why = "not an analytics record";
    // The failed prepare left no statement behind, so the connection can be closed although
    // has_events is still in scope.
    sqlite3_close(db);
    return nullptr;
  }
  return std::shared_ptr<AnalyticsRecord>(new AnalyticsRecord(db, path, nullptr));
}

// Logs the first failure of a run and stays quiet until write_done clears failing_. Two failed
// events followed by a stored setting give one error line and one info line, since a success of
// any kind of write ends the run.
void AnalyticsRecord::write_failed(const char* what) const {
  if (failing_ || !log_) return;
  failing_ = true;
  log_->error("analytics record {}: could not write {}: {}", path_.empty() ? "(memory)" : path_.string(), what,
              sqlite3_errmsg(db_));
}

void AnalyticsRecord::write_done() const {
  if (!failing_) return;
  failing_ = false;
  if (log_) log_->info("analytics record {}: writing works again", path_.empty() ? "(memory)" : path_.string());
}

std::string AnalyticsRecord::now_text() {
  using namespace std::chrono;
  // The seconds and the milliseconds come from this single reading; a second reading could fall in
  // the next second and give a time that never was.
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  // The milliseconds are padded to three digits, 7 becoming .007, so the texts keep one width and
  // sort in time order.
  return fmt::format("{}.{:03}Z", buf, ms);
}

// Taken by value so that a missing time can be filled in without touching the caller's event.
void AnalyticsRecord::add_event(RecordedEvent event) {
  if (event.time.empty()) event.time = now_text();
  Statement insert(db_,
                   "INSERT INTO events(service, name, parameters, time, run_seconds, session)"
                   " VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  // Written compactly on one line. The replace handler puts a replacement character where a string
  // holds invalid UTF-8; the default handler would throw and the event would be lost.
  const std::string parameters =
      event.parameters.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  insert.bind(1, event.service).bind(2, event.name).bind(3, parameters).bind(4, event.time);
  insert.bind(5, event.run_seconds).bind(6, event.session);
  if (insert.run()) write_done();
  else write_failed("an event");
}

void AnalyticsRecord::add_refusal(RecordedRefusal refusal) {
  if (refusal.time.empty()) refusal.time = now_text();
  Statement insert(db_, "INSERT INTO refusals(service, name, reason, time, run_seconds) VALUES(?1, ?2, ?3, ?4, ?5)");
  insert.bind(1, refusal.service).bind(2, refusal.name).bind(3, refusal.reason).bind(4, refusal.time);
  insert.bind(5, refusal.run_seconds);
  if (insert.run()) write_done();
  else write_failed("a refusal");
}

void AnalyticsRecord::add_event_name(std::string_view service, std::string_view name) {
  // A pair already present is ignored and the statement still finishes normally, so a repeated
  // name counts as a successful write.
  Statement insert(db_, "INSERT OR IGNORE INTO event_names(service, name) VALUES(?1, ?2)");
  insert.bind(1, service).bind(2, name);
  if (insert.run()) write_done();
  else write_failed("an event name");
}

void AnalyticsRecord::set_user_property(std::string_view service, std::string_view name, std::string_view value) {
  // The primary key is service and name, so a new value replaces the old row along with its time;
  // no history is kept.
  Statement upsert(db_, "INSERT OR REPLACE INTO user_properties(service, name, value, time) VALUES(?1, ?2, ?3, ?4)");
  upsert.bind(1, service).bind(2, name).bind(3, value).bind(4, now_text());
  if (upsert.run()) write_done();
  else write_failed("a user property");
}

void AnalyticsRecord::set_setting(std::string_view service, std::string_view key, std::string_view value) {
  Statement upsert(db_, "INSERT OR REPLACE INTO settings(service, key, value) VALUES(?1, ?2, ?3)");
  upsert.bind(1, service).bind(2, key).bind(3, value);
  if (upsert.run()) write_done();
  else write_failed("a setting");
}

// One parameter serves both tests: an empty service makes the first true for every row. That
// relies on bind passing empty text rather than NULL, because a comparison with NULL is never true
// and no row would match. SQLite numbers the ids as rows are added, so ordering by id gives the
// order of recording. A failed step ends the loop just as the last row does, leaving the rows read
// so far.
std::vector<RecordedEvent> AnalyticsRecord::events(std::string_view service) const {
  std::vector<RecordedEvent> out;
  Statement select(db_,
                   "SELECT service, name, parameters, time, run_seconds, session FROM events"
                   " WHERE ?1 = '' OR service = ?1 ORDER BY id");
  select.bind(1, service);
  while (select.next()) {
    out.push_back(RecordedEvent{select.text(0), select.text(1), parse_parameters(select.text(2)), select.text(3),
                                select.real(4), select.integer(5)});
  }
  return out;
}

std::vector<RecordedRefusal> AnalyticsRecord::refusals(std::string_view service) const {
  std::vector<RecordedRefusal> out;
  Statement select(db_,
                   "SELECT service, name, reason, time, run_seconds FROM refusals"
                   " WHERE ?1 = '' OR service = ?1 ORDER BY id");
  select.bind(1, service);
  while (select.next()) {
    out.push_back(RecordedRefusal{select.text(0), select.text(1), select.text(2), select.text(3), select.real(4)});
  }
  return out;
}

std::vector<std::string> AnalyticsRecord::event_names(std::string_view service) const {
  std::vector<std::string> out;
  // An empty service is no wildcard here, unlike in events() and refusals(); it is matched as it
  // stands.
  Statement select(db_, "SELECT name FROM event_names WHERE service = ?1 ORDER BY name");
  select.bind(1, service);
  while (select.next()) out.push_back(select.text(0));
  return out;
}

std::vector<std::pair<std::string, std::string>> AnalyticsRecord::user_properties(std::string_view service) const {
  std::vector<std::pair<std::string, std::string>> out;
  Statement select(db_, "SELECT name, value FROM user_properties WHERE service = ?1 ORDER BY name");
  select.bind(1, service);
  while (select.next()) out.emplace_back(select.text(0), select.text(1));
  return out;
}

// Service and key form the primary key, so there is at most one row. A setting stored as empty
// text comes back as an empty string, not as nullopt.
std::optional<std::string> AnalyticsRecord::setting(std::string_view service, std::string_view key) const {
  Statement select(db_, "SELECT value FROM settings WHERE service = ?1 AND key = ?2");
  select.bind(1, service).bind(2, key);
  if (!select.next()) return std::nullopt;
  return select.text(0);
}

std::vector<std::string> AnalyticsRecord::services() const {
  std::vector<std::string> out;
  // UNION drops duplicates, so a service found in several tables appears once. A service known
  // only from settings or event_names is not listed.
  Statement select(db_,
                   "SELECT service FROM events UNION SELECT service FROM refusals"
                   " UNION SELECT service FROM user_properties ORDER BY 1");
  while (select.next()) out.push_back(select.text(0));
  return out;
}

}  // namespace engine
