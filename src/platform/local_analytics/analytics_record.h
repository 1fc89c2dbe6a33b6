// The local analytics record: analytics.db in the data folder, one SQLite
// connection shared by both local services.
//
// Tables (a person can query them with the sqlite3 shell):
//   events(id, service, name, parameters, time, run_seconds, session)
//       every event a service accepted; parameters as a JSON object in the
//       order they were given, time as UTC ISO 8601, run_seconds on the
//       world's real clock
//   refusals(id, service, name, reason, time, run_seconds)
//       every event (or part of one) a service refused, and why
//   event_names(service, name)        distinct event names ever accepted
//   user_properties(service, name, value, time)
//   settings(service, key, value)     collection switch, session counters
//
// A file that is not a database, is corrupt or holds tables that are not the
// record's is renamed aside ("<file>.corrupt-<timestamp>", never deleted)
// with one error line, and a fresh record starts. A file the device will not
// let the game write (a full disk, a read-only folder, an I/O error) is left
// as it is, with one line, and the record lives in memory for the run; the
// next launch tries again (see platform/sqlite/database_file.h). When writes
// start to fail one error line says so, and one line when they work again.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Log;

/// One row of the events table.
struct RecordedEvent {
  RecordedEvent() = default;
  /// An event without parameters, to be filled in.
  RecordedEvent(std::string_view service_name, std::string_view event_name) : service(service_name), name(event_name) {}
  /// A row as read back.
  RecordedEvent(std::string service_name, std::string event_name, nlohmann::ordered_json event_parameters,
                std::string when, double seconds, std::int64_t session_number)
      : service(std::move(service_name)),
        name(std::move(event_name)),
        parameters(std::move(event_parameters)),
        time(std::move(when)),
        run_seconds(seconds),
        session(session_number) {}

  std::string service;
  std::string name;
  nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
  std::string time;          ///< UTC, "2024-05-01T12:00:00.123Z"
  double run_seconds = 0.0;  ///< the world's real clock when it was recorded
  std::int64_t session = 0;  ///< the service's session number, from 1
};

/// One row of the refusals table.
struct RecordedRefusal {
  std::string service;
  std::string name;    ///< the event (or user property) concerned
  std::string reason;  ///< what rule it broke
  std::string time;
  double run_seconds = 0.0;
};

class AnalyticsRecord {
 public:
  /// Opens (or creates) the record at `path`; an empty path keeps it in
  /// memory. `log` must outlive the record. Never fails: see above.
  static std::shared_ptr<AnalyticsRecord> open(const std::filesystem::path& path, Log& log);

  /// Opens an existing record read-only (the report). Nothing if the file is
  /// missing or unreadable; `why` then says which.
  static std::shared_ptr<AnalyticsRecord> open_read_only(const std::filesystem::path& path, std::string& why);

  ~AnalyticsRecord();
  AnalyticsRecord(const AnalyticsRecord&) = delete;
  AnalyticsRecord& operator=(const AnalyticsRecord&) = delete;

  /// Where the record lives; empty in memory.
  const std::filesystem::path& path() const { return path_; }

  // --- Writing (main thread) ----------------------------------------------------
  /// Adds an event; an empty time is filled with the current UTC time.
  void add_event(RecordedEvent event);
  void add_refusal(RecordedRefusal refusal);
  void add_event_name(std::string_view service, std::string_view name);
  void set_user_property(std::string_view service, std::string_view name, std::string_view value);
  void set_setting(std::string_view service, std::string_view key, std::string_view value);

  // --- Reading --------------------------------------------------------------------
  /// Events in the order recorded; every service's for an empty `service`.
  std::vector<RecordedEvent> events(std::string_view service = {}) const;
  std::vector<RecordedRefusal> refusals(std::string_view service = {}) const;
  std::vector<std::string> event_names(std::string_view service) const;
  /// Name and value of each user property of `service`, by name.
  std::vector<std::pair<std::string, std::string>> user_properties(std::string_view service) const;
  std::optional<std::string> setting(std::string_view service, std::string_view key) const;
  /// Every service named in events, refusals or user properties, sorted.
  std::vector<std::string> services() const;

  /// The current UTC time as the record writes it.
  static std::string now_text();

 private:
  AnalyticsRecord(sqlite3* db, std::filesystem::path path, Log* log);
  void write_failed(const char* what) const;
  void write_done() const;

  sqlite3* db_;
  std::filesystem::path path_;
  Log* log_;                      // nullptr for a read-only record
  mutable bool failing_ = false;  // a write failure was logged; quiet until one succeeds
};

}  // namespace engine
