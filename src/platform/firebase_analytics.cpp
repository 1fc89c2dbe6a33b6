/*
 * Translates dependency statuses to and from text, and turns the one-parameter form of an event
 * into the general one. Both directions of the translation read the same table, so a new status
 * needs one row there to be both printed and parsed.
 */
#include "platform/firebase_analytics.h"

#include "platform/assert.h"
#include "platform/world.h"

#include <array>

namespace engine {
namespace {

struct StatusNames {
  DependencyStatus status;
  std::string_view sdk;
  std::string_view option;
};

// The SDK's own spellings, misspellings included: log lines and dashboards
// are matched against them.
constexpr std::array<StatusNames, 8> kStatusNames{{
    {DependencyStatus::available, "Available", "available"},
    {DependencyStatus::unavailable_disabled, "UnavailableDisabled", "unavailable-disabled"},
    {DependencyStatus::unavailable_invalid, "UnavailableInvalid", "unavailable-invalid"},
    {DependencyStatus::unavailable_missing, "UnavilableMissing", "unavailable-missing"},
    {DependencyStatus::unavailable_permission, "UnavailablePermission", "unavailable-permission"},
    {DependencyStatus::unavailable_update_required, "UnavailableUpdaterequired", "unavailable-update-required"},
    {DependencyStatus::unavailable_updating, "UnavailableUpdating", "unavailable-updating"},
    {DependencyStatus::unavailable_other, "UnavailableOther", "unavailable-other"},
}};

// Each enumerator needs a row. For a value without one, if the assertion lets the program go on,
// the last row answers, so the caller still gets a valid reference.
const StatusNames& names_of(DependencyStatus status) {
  for (const StatusNames& n : kStatusNames) {
    if (n.status == status) return n;
  }
  MR_ASSERT(false && "unknown dependency status");
  return kStatusNames.back();
}

}  // namespace

std::string_view dependency_status_name(DependencyStatus status) { return names_of(status).sdk; }

std::optional<DependencyStatus> parse_dependency_status(std::string_view text) {
  for (const StatusNames& n : kStatusNames) {
    // Either spelling is matched exactly, case included: "available" and "Available" both parse,
    // "AVAILABLE" does not.
    if (text == n.option || text == n.sdk) return n.status;
  }
  return std::nullopt;
}

void FirebaseAnalytics::log_event(std::string_view name, std::string_view parameter_name,
                                  std::string_view parameter_value) {
  // The parameter lives on this stack frame and the span only points at it, so an implementation
  // of send_event must copy what it keeps.
  const EventParameter parameter{std::string(parameter_name), std::string(parameter_value)};
  send_event(name, std::span<const EventParameter>(&parameter, 1));
}

}  // namespace engine
