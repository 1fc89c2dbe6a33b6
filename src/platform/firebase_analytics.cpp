#include "platform/firebase_analytics.h"

#include "platform/assert.h"
#include "platform/world.h"

#include <array>
#include <map>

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

const StatusNames& names_of(DependencyStatus status) {
  for (const StatusNames& n : kStatusNames) {
    if (n.status == status) return n;
  }
  MR_ASSERT(false && "unknown dependency status");
  return kStatusNames.back();
}

// The world owns the service through a system, so it ends with the world;
// the lookup table only points at it. Main thread only.
std::map<const World*, FirebaseAnalytics*>& installed() {
  static std::map<const World*, FirebaseAnalytics*> table;
  return table;
}

class FirebaseAnalyticsHolder final : public System {
 public:
  FirebaseAnalyticsHolder(World& world, std::unique_ptr<FirebaseAnalytics> service)
      : world_(&world), service_(std::move(service)) {}
  ~FirebaseAnalyticsHolder() override {
    auto it = installed().find(world_);
    if (it != installed().end() && it->second == service_.get()) installed().erase(it);
  }
  FirebaseAnalytics& service() { return *service_; }

 private:
  const World* world_;
  std::unique_ptr<FirebaseAnalytics> service_;
};

}  // namespace

std::string_view dependency_status_name(DependencyStatus status) { return names_of(status).sdk; }

std::optional<DependencyStatus> parse_dependency_status(std::string_view text) {
  for (const StatusNames& n : kStatusNames) {
    if (text == n.option || text == n.sdk) return n.status;
  }
  return std::nullopt;
}

void FirebaseAnalytics::log_event(std::string_view name, std::string_view parameter_name,
                                  std::string_view parameter_value) {
  const EventParameter parameter{std::string(parameter_name), std::string(parameter_value)};
  send_event(name, std::span<const EventParameter>(&parameter, 1));
}

FirebaseAnalytics& install_firebase_analytics(World& world, std::unique_ptr<FirebaseAnalytics> service) {
  MR_ASSERT(service != nullptr);
  auto& holder = world.install(std::make_unique<FirebaseAnalyticsHolder>(world, std::move(service)));
  installed()[&world] = &holder.service();
  return holder.service();
}

FirebaseAnalytics* firebase_analytics(World& world) {
  auto it = installed().find(&world);
  return it == installed().end() ? nullptr : it->second;
}

}  // namespace engine
