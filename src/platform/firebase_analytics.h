// Firebase Analytics, as the game uses it: the dependency check that must
// pass before the service may be used, the collection switch, a user
// property, the session timeout, and events with parameters.
//
// This is our own interface. On a phone it would sit over the real SDK; on
// desktop the local service (platform/local_analytics/) records what the real
// one would send into analytics.db in the data folder, applying the real
// service's naming rules.
//
// Every call is made on the main thread. The one asynchronous operation, the
// dependency check, hands its completion back to the main thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

/// What the dependency check found: whether the services the SDK needs on
/// the device are there, and if not, why.
enum class DependencyStatus {
  available,                    ///< everything is there; the service may be used
  unavailable_disabled,         ///< the device has the services switched off
  unavailable_invalid,          ///< the services on the device are not genuine
  unavailable_missing,          ///< the services are not installed
  unavailable_permission,       ///< the app lacks a permission the services need
  unavailable_update_required,  ///< the services are too old and must be updated
  unavailable_updating,         ///< the services are being updated right now
  unavailable_other,            ///< unavailable for another reason
};

/// The status's name as the SDK spells it ("Available", "UnavilableMissing",
/// "UnavailableUpdaterequired", ...): the text the game's log lines show.
std::string_view dependency_status_name(DependencyStatus status);
/// Parses a command-line name ("available", "unavailable-other",
/// "unavailable-update-required") or the SDK's name; nothing if neither.
std::optional<DependencyStatus> parse_dependency_status(std::string_view text);

/// A parameter value: an integer, a number or a text.
using AnalyticsValue = std::variant<std::int64_t, double, std::string>;

/// One event parameter.
struct EventParameter {
  std::string name;
  AnalyticsValue value;
};

/// The name of the service's predefined sign-up-method user property.
inline constexpr std::string_view kUserPropertySignUpMethod = "sign_up_method";

class FirebaseAnalytics {
 public:
  /// Receives the dependency check's result, on the main thread.
  using DependencyCheckDone = std::function<void(DependencyStatus)>;

  virtual ~FirebaseAnalytics() = default;

  /// Starts checking (and where possible fixing) the SDK's dependencies in
  /// the background. `done` runs once, later, on the main thread at the start
  /// of a frame, and is dropped unrun if the world ends first.
  virtual void check_and_fix_dependencies(DependencyCheckDone done) = 0;

  /// Turns collection on or off; the setting is kept across runs. While off,
  /// nothing is sent or recorded.
  virtual void set_analytics_collection_enabled(bool enabled) = 0;

  /// Sets a user property (names up to 24 characters, values up to 36).
  virtual void set_user_property(std::string_view name, std::string_view value) = 0;

  /// Inactivity after which the next event starts a new session (30 minutes
  /// unless set).
  virtual void set_session_timeout(std::chrono::duration<double> timeout) = 0;

  /// Logs an event. Names and texts are passed as they are; what breaks the
  /// service's rules is handled the way the service handles it.
  void log_event(std::string_view name) { send_event(name, {}); }
  /// Logs an event with one text parameter.
  void log_event(std::string_view name, std::string_view parameter_name, std::string_view parameter_value);
  /// Logs an event with any number of parameters (at most 25 are kept).
  void log_event(std::string_view name, std::span<const EventParameter> parameters) { send_event(name, parameters); }

 protected:
  /// What every log_event form comes down to. `parameters` lives for the
  /// call only.
  virtual void send_event(std::string_view name, std::span<const EventParameter> parameters) = 0;
};

}  // namespace engine
