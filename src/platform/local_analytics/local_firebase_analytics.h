// The desktop Firebase Analytics: records what the real service would
// accept into the analytics record (service "firebase"), and handles what
// breaks the real service's published rules as the real one does:
//
//   event names      1 to 40 letters, digits and underscores, starting with a
//                    letter; not starting with "firebase_", "google_" or
//                    "ga_"; not one of the reserved names. A bad name drops
//                    the event, and an "error" event is recorded in its place
//                    (firebase_error 2, or 13 for a reserved name;
//                    firebase_error_value the name).
//   distinct names   at most 500 per installation, kept in the record; the
//                    501st new name is dropped with an "error" event (code 8).
//   parameters       names by the event-name rules (else dropped, code 3);
//                    text values of at most 100 characters (else dropped,
//                    code 4, with firebase_error_length); at most 25 (the
//                    rest dropped, code 5). The event itself is kept, with the
//                    first fault's firebase_error, firebase_error_value (and
//                    firebase_error_length) added to its parameters.
//   user properties  names 1 to 24 characters by the same rules, not
//                    reserved (else not set, "error" event with code 6, or
//                    15 for a reserved name);
//                    values at most 36 characters (else not set, code 7).
//
// Every refusal is also written to the refusals table with its reason. The
// service writes nothing to the game's log: like the real one, it reports
// through what it records.
//
// Collection is on until switched off, and the switch is kept in the record
// across runs; while off nothing at all is recorded. Sessions: the first
// event of a run starts a session, and so does an event after more than the
// session timeout of inactivity on the world's real clock; session numbers
// count up across runs.
//
// The dependency check runs on a thread of its own and posts the configured
// status to the main thread. It takes the configured time on the world's real
// clock: advance(), called at the end of every frame, lets a check go once its
// time is up and waits until its completion is posted, so the completion runs
// at the start of the next frame. Headless, on the virtual clock, that is the
// same frame in every run.
#pragma once

#include "platform/firebase_analytics.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class AnalyticsRecord;
class MainThreadQueue;

/// How the local Firebase Analytics behaves where the real one depends on
/// the device.
struct LocalFirebaseAnalyticsSettings {
  DependencyStatus dependency_check = DependencyStatus::available;  ///< what the check reports
  double dependency_check_seconds = 0.0;  ///< seconds of the world's real clock the check takes
};

class LocalFirebaseAnalytics final : public FirebaseAnalytics {
 public:
  using Settings = LocalFirebaseAnalyticsSettings;
  static constexpr std::string_view kService = "firebase";

  // The service's published limits.
  static constexpr std::size_t kMaxNameLength = 40;           ///< event and parameter names
  static constexpr std::size_t kMaxParameters = 25;           ///< per event
  static constexpr std::size_t kMaxTextValueLength = 100;     ///< text parameter values
  static constexpr std::size_t kMaxDistinctEventNames = 500;  ///< per installation
  static constexpr std::size_t kMaxUserPropertyNameLength = 24;
  static constexpr std::size_t kMaxUserPropertyValueLength = 36;

  /// The service's error codes, as recorded in firebase_error.
  enum ErrorCode : std::int64_t {
    kInvalidEventName = 2,
    kInvalidParameterName = 3,
    kParameterValueTooLong = 4,
    kTooManyParameters = 5,
    kInvalidUserPropertyName = 6,
    kUserPropertyValueTooLong = 7,
    kTooManyDistinctEventNames = 8,
    kReservedEventName = 13,
    kReservedUserPropertyName = 15,
  };

  /// `record` is shared with the other local service. Completions of the
  /// dependency check are posted to `main_thread` while it lives. `clock`
  /// gives the world's real time in seconds (the check's time, sessions and
  /// the record).
  LocalFirebaseAnalytics(std::shared_ptr<AnalyticsRecord> record, std::weak_ptr<MainThreadQueue> main_thread,
                         std::function<double()> clock, Settings settings = {});
  /// Stops a check that is still waiting (its completion is never posted).
  ~LocalFirebaseAnalytics() override;

  void check_and_fix_dependencies(DependencyCheckDone done) override;
  void set_analytics_collection_enabled(bool enabled) override;
  void set_user_property(std::string_view name, std::string_view value) override;
  void set_session_timeout(std::chrono::duration<double> timeout) override;

  /// Lets every dependency check whose time is up post its completion, and
  /// returns once they have. Main thread, once a frame (after its last step).
  void advance();
  /// Dependency checks started and not yet let go.
  std::size_t pending_checks() const { return checks_.size(); }

  bool collection_enabled() const { return collection_enabled_; }
  /// The current session number; 0 before the first event of the run.
  std::int64_t session() const { return session_; }
  AnalyticsRecord& record() { return *record_; }

  /// Why an event or parameter name breaks the rules, or nothing if it is
  /// good: "is empty", "is longer than 40 characters", ...
  static std::optional<std::string> name_fault(std::string_view name, std::size_t max_length);
  /// Why an event name may not be logged by the app: a name fault, a reserved
  /// prefix or a reserved name.
  static std::optional<std::string> event_name_fault(std::string_view name);
  /// True for the names the service logs by itself ("first_open",
  /// "app_exception", ...).
  static bool is_reserved_event_name(std::string_view name);

 protected:
  void send_event(std::string_view name, std::span<const EventParameter> parameters) override;

 private:
  struct Fault {
    ErrorCode code;
    std::string value;
    std::optional<std::size_t> length;
  };
  void record_error_event(const Fault& fault);
  void refuse(std::string_view name, std::string_view reason);
  std::int64_t touch_session();

  std::shared_ptr<AnalyticsRecord> record_;
  std::weak_ptr<MainThreadQueue> main_thread_;
  std::function<double()> clock_;
  Settings settings_;
  bool collection_enabled_ = true;
  std::chrono::duration<double> session_timeout_ = std::chrono::minutes(30);
  std::int64_t session_ = 0;
  double last_activity_ = 0.0;
  std::set<std::string, std::less<>> known_names_;

  // A check's thread waits at its gate until the main thread lets it go (or
  // the service ends); the gate is all the two threads share.
  struct Gate {
    enum State { waiting, released, cancelled };
    std::mutex mutex;
    std::condition_variable changed;
    State state = waiting;
    void set(State s);
  };
  struct Check {
    std::shared_ptr<Gate> gate;
    double due;
    std::thread thread;
  };
  std::vector<Check> checks_;
};

}  // namespace engine
