/*
 * Checks the events and user properties an app sends against fixed naming and length rules, and
 * writes accepted ones, refusals and "error" events to a shared AnalyticsRecord. A fault in an
 * event's own name stops it, while faults in its parameters drop just those parameters. Every
 * recorded event goes through touch_session(), which yields both its session number and its time.
 * Dependency checks run apart from this: each has a thread blocked at a gate, which advance()
 * releases on the main thread once the check is due, or the destructor cancels.
 */
#include "platform/local_analytics/local_firebase_analytics.h"

#include "platform/assert.h"
#include "platform/local_analytics/analytics_record.h"
#include "platform/main_thread.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace engine {
namespace {

constexpr std::array<std::string_view, 3> kReservedPrefixes{"firebase_", "google_", "ga_"};

// Names the service logs by itself; an app may not log them. Not among
// them: "ad_impression", which apps log for their ad revenue, and
// "screen_view", which apps log for their own screens.
constexpr std::array<std::string_view, 32> kReservedEventNames{
    "ad_activeview",
    "ad_click",
    "ad_exposure",
    "ad_query",
    "ad_reward",
    "adunit_exposure",
    "app_background",
    "app_clear_data",
    "app_exception",
    "app_remove",
    "app_store_refund",
    "app_store_subscription_cancel",
    "app_store_subscription_convert",
    "app_store_subscription_renew",
    "app_update",
    "app_upgrade",
    "dynamic_link_app_open",
    "dynamic_link_app_update",
    "dynamic_link_first_open",
    "error",
    "firebase_campaign",
    "first_open",
    "first_visit",
    "in_app_purchase",
    "notification_dismiss",
    "notification_foreground",
    "notification_open",
    "notification_receive",
    "os_update",
    "session_start",
    "session_start_with_rollout",
    "user_engagement",
};

constexpr std::array<std::string_view, 5> kReservedUserProperties{
    "first_open_after_install", "first_open_time", "first_visit_time", "last_deep_link_referrer", "user_id"};

// Limits count characters, not bytes: a text of accented letters is as long
// as it looks.
std::size_t character_count(std::string_view text) {
  // A UTF-8 continuation byte has the top bits 10, so leaving those bytes out counts characters:
  // "é" is the bytes C3 A9 and counts as one.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The result is the second half of a sentence that callers put after the name. The match is
// case-sensitive: "ga_x" is caught, "GA_x" is not.
std::optional<std::string> reserved_prefix(std::string_view name) {
  for (std::string_view prefix : kReservedPrefixes) {
    if (name.starts_with(prefix)) return fmt::format("starts with the reserved prefix \"{}\"", prefix);
  }
  return std::nullopt;
}

// The error value is itself a text parameter, so it obeys the text limit.
std::string clipped(std::string_view text, std::size_t max_characters) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The count rises at each character's first byte, and the cut falls just before the one that
    // would exceed the limit, so no character is split. With a limit of 2, "aéb" is cut at byte 3
    // and gives "aé".
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == max_characters) {
      return std::string(text.substr(0, i));
    }
  }
  return std::string(text);
}

nlohmann::ordered_json json_value(const AnalyticsValue& value) {
  return std::visit([](const auto& v) { return nlohmann::ordered_json(v); }, value);
}

}  // namespace

LocalFirebaseAnalytics::LocalFirebaseAnalytics(std::shared_ptr<AnalyticsRecord> record,
                                               std::weak_ptr<MainThreadQueue> main_thread,
                                               std::function<double()> clock, Settings settings)
    : record_(std::move(record)), main_thread_(std::move(main_thread)), clock_(std::move(clock)), settings_(settings) {
  MR_ASSERT(record_ != nullptr);
  collection_enabled_ = record_->setting(kService, "collection_enabled").value_or("true") == "true";
  // Without this load, names used in earlier runs would count as new again and the limit on
  // distinct names would start over.
  for (std::string& name : record_->event_names(kService)) known_names_.insert(std::move(name));
}

LocalFirebaseAnalytics::~LocalFirebaseAnalytics() {
  for (Check& check : checks_) {
    // The gate must be set before the join: a check still in the list has a thread waiting there,
    // and join() would never return.
    check.gate->set(Gate::cancelled);
    check.thread.join();
  }
}

void LocalFirebaseAnalytics::Gate::set(State s) {
  {
    std::lock_guard lock(mutex);
    state = s;
  }
  changed.notify_all();
}

void LocalFirebaseAnalytics::check_and_fix_dependencies(DependencyCheckDone done) {
  MR_ASSERT(done != nullptr);
  auto gate = std::make_shared<Gate>();
  const DependencyStatus status = settings_.dependency_check;
  // A negative duration counts as zero, so the check is due at the next advance(). With the clock
  // at 12.0 and a setting of 1.5, it is due at 13.5.
  const double due = (clock_ ? clock_() : 0.0) + std::max(0.0, settings_.dependency_check_seconds);
  std::thread thread([gate, status, queue = main_thread_, done = std::move(done)]() mutable {
    std::unique_lock lock(gate->mutex);
    gate->changed.wait(lock, [&] { return gate->state != Gate::waiting; });
    if (gate->state == Gate::cancelled) return;
    lock.unlock();
    // If the queue is already gone, the completion is dropped. It is not called on this thread in
    // either case.
    if (auto main = queue.lock()) main->post([done = std::move(done), status] { done(status); });
  });
  checks_.push_back(Check{std::move(gate), due, std::move(thread)});
}

void LocalFirebaseAnalytics::advance() {
  const double now = clock_ ? clock_() : 0.0;
  for (auto it = checks_.begin(); it != checks_.end();) {
    if (now < it->due) {
      ++it;
      continue;
    }
    // Each thread is joined before the next is released, so checks due in the same frame post in
    // the order they were started.
    it->gate->set(Gate::released);
    it->thread.join();  // the thread only posts, so this wait is short
    it = checks_.erase(it);
  }
}

void LocalFirebaseAnalytics::set_analytics_collection_enabled(bool enabled) {
  collection_enabled_ = enabled;
  record_->set_setting(kService, "collection_enabled", enabled ? "true" : "false");
}

void LocalFirebaseAnalytics::set_session_timeout(std::chrono::duration<double> timeout) {
  // A negative timeout becomes zero, which starts a new session as soon as the clock has moved on
  // since the last activity.
  session_timeout_ = std::max(timeout, std::chrono::duration<double>::zero());
}

std::optional<std::string> LocalFirebaseAnalytics::name_fault(std::string_view name, std::size_t max_length) {
  // Must come first, because front() below needs a non-empty name.
  if (name.empty()) return "is empty";
  if (character_count(name) > max_length) return fmt::format("is longer than {} characters", max_length);
  if (!is_letter(name.front())) return "does not start with a letter";
  if (!std::all_of(name.begin(), name.end(), [](char c) { return is_letter(c) || is_digit(c) || c == '_'; }))
    return "holds characters other than letters, digits and underscores";
  return std::nullopt;
}

std::optional<std::string> LocalFirebaseAnalytics::event_name_fault(std::string_view name) {
  if (auto fault = name_fault(name, kMaxNameLength)) return fault;
  if (auto fault = reserved_prefix(name)) return fault;
  if (is_reserved_event_name(name)) return "is reserved";
  return std::nullopt;
}

bool LocalFirebaseAnalytics::is_reserved_event_name(std::string_view name) {
  return std::find(kReservedEventNames.begin(), kReservedEventNames.end(), name) != kReservedEventNames.end();
}

std::int64_t LocalFirebaseAnalytics::touch_session() {
  const double now = clock_ ? clock_() : 0.0;
  // A gap equal to the timeout keeps the session: with 1800 seconds and activity at 100, an event
  // at 1900 stays in it and one at 1901 starts the next.
  if (session_ == 0 || now - last_activity_ > session_timeout_.count()) {
    const std::string last = record_->setting(kService, "last_session").value_or("0");
    session_ = std::strtoll(last.c_str(), nullptr, 10) + 1;
    record_->set_setting(kService, "last_session", std::to_string(session_));
  }
  last_activity_ = now;
  return session_;
}

void LocalFirebaseAnalytics::refuse(std::string_view name, std::string_view reason) {
  record_->add_refusal(
      RecordedRefusal{std::string(kService), std::string(name), std::string(reason), {}, clock_ ? clock_() : 0.0});
}

// Written straight to the record, since send_event() would refuse the reserved name "error". It
// counts as activity and can start a session.
void LocalFirebaseAnalytics::record_error_event(const Fault& fault) {
  RecordedEvent event(kService, "error");
  event.parameters["firebase_error"] = static_cast<std::int64_t>(fault.code);
  event.parameters["firebase_error_value"] = clipped(fault.value, kMaxTextValueLength);
  if (fault.length) event.parameters["firebase_error_length"] = *fault.length;
  event.session = touch_session();
  event.run_seconds = last_activity_;
  record_->add_event(std::move(event));
}

void LocalFirebaseAnalytics::send_event(std::string_view name, std::span<const EventParameter> parameters) {
  if (!collection_enabled_) return;
  if (auto fault = event_name_fault(name)) {
    // A reserved name has a code of its own; every other fault is an invalid name.
    const ErrorCode code = is_reserved_event_name(name) ? kReservedEventName : kInvalidEventName;
    // "firebase_campaign" is both listed and prefixed: its reason names the prefix, but its code
    // is 13. "firebase_x" is only prefixed and gets 2.
    refuse(name, fmt::format("error {}: the event name {}", static_cast<int>(code), *fault));
    record_error_event(Fault{code, std::string(name), std::nullopt});
    return;
  }
  // At the limit, names already known still pass; only a new one is refused.
  const bool new_name = !known_names_.contains(name);
  if (new_name && known_names_.size() >= kMaxDistinctEventNames) {
    refuse(name, fmt::format("error {}: more than {} distinct event names",
                             static_cast<int>(kTooManyDistinctEventNames), kMaxDistinctEventNames));
    record_error_event(Fault{kTooManyDistinctEventNames, std::string(name), std::nullopt});
    return;
  }

  RecordedEvent event(kService, name);
  std::optional<Fault> first_fault;
  auto fault = [&](Fault f, std::string reason) {
    refuse(name, fmt::format("error {}: {}", static_cast<int>(f.code), reason));
    if (!first_fault) first_fault = std::move(f);
  };
  // Tested before the parameters themselves, so this fault wins over any later one. With 27
  // parameters, its value is the name of the 26th, the first one dropped.
  if (parameters.size() > kMaxParameters) {
    fault(Fault{kTooManyParameters, parameters[kMaxParameters].name, std::nullopt},
          fmt::format("{} parameters; those after the first {} dropped", parameters.size(), kMaxParameters));
  }
  for (const EventParameter& p : parameters.first(std::min(parameters.size(), kMaxParameters))) {
    std::optional<std::string> name_problem = name_fault(p.name, kMaxNameLength);
    if (!name_problem) name_problem = reserved_prefix(p.name);
    if (name_problem) {
      fault(Fault{kInvalidParameterName, p.name, std::nullopt},
            fmt::format("parameter name \"{}\" {}; parameter dropped", p.name, *name_problem));
      continue;
    }
    if (const auto* text = std::get_if<std::string>(&p.value)) {
      const std::size_t length = character_count(*text);
      if (length > kMaxTextValueLength) {
        fault(Fault{kParameterValueTooLong, p.name, length},
              fmt::format("parameter \"{}\" has {} characters, more than {}; parameter dropped", p.name, length,
                          kMaxTextValueLength));
        continue;
      }
    }
    event.parameters[p.name] = json_value(p.value);
  }
  if (first_fault) {
    // These are added after the limit was applied, so the event may hold more than 25 parameters.
    // They cannot overwrite the app's own, whose names may not start with "firebase_".
    event.parameters["firebase_error"] = static_cast<std::int64_t>(first_fault->code);
    event.parameters["firebase_error_value"] = clipped(first_fault->value, kMaxTextValueLength);
    if (first_fault->length) event.parameters["firebase_error_length"] = *first_fault->length;
  }

  // A name takes up one of the distinct places only here, once the event has passed every check
  // that could stop it. Set and record are updated together so that the next run loads the same
  // names.
  if (new_name) {
    known_names_.insert(std::string(name));
    record_->add_event_name(kService, name);
  }
  // Must precede the next line: touch_session() sets last_activity_ to the time of this event.
  event.session = touch_session();
  event.run_seconds = last_activity_;
  record_->add_event(std::move(event));
}

void LocalFirebaseAnalytics::set_user_property(std::string_view name, std::string_view value) {
  if (!collection_enabled_) return;
  std::optional<std::string> problem = name_fault(name, kMaxUserPropertyNameLength);
  if (!problem) problem = reserved_prefix(name);
  ErrorCode code = kInvalidUserPropertyName;
  // The list is consulted only for names that passed the other rules, so a name has one fault and
  // one code: "user_id" gives 15, "2nd" gives 6.
  if (!problem && std::find(kReservedUserProperties.begin(), kReservedUserProperties.end(), name) !=
                      kReservedUserProperties.end()) {
    problem = "is reserved";
    code = kReservedUserPropertyName;
  }
  if (problem) {
    refuse(name, fmt::format("error {}: the user property name {}; not set", static_cast<int>(code), *problem));
    record_error_event(Fault{code, std::string(name), std::nullopt});
    return;
  }
  // An empty value has length 0 and is passed on to the record. Setting a property does not touch
  // the session, but a refusal does, through its error event.
  const std::size_t length = character_count(value);
  if (length > kMaxUserPropertyValueLength) {
    refuse(name, fmt::format("error {}: the user property value has {} characters, more than {}; not set",
                             static_cast<int>(kUserPropertyValueTooLong), length, kMaxUserPropertyValueLength));
    record_error_event(Fault{kUserPropertyValueTooLong, std::string(name), length});
    return;
  }
  record_->set_user_property(kService, name, value);
}

}  // namespace engine
