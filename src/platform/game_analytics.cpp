#include "platform/game_analytics.h"

#include "platform/assert.h"
#include "platform/world.h"

#include <map>

namespace engine {
namespace {

// The world owns the service through a system, so it ends with the world;
// the lookup table only points at it. Main thread only.
std::map<const World*, GameAnalytics*>& installed() {
  static std::map<const World*, GameAnalytics*> table;
  return table;
}

class GameAnalyticsHolder final : public System {
 public:
  GameAnalyticsHolder(World& world, std::unique_ptr<GameAnalytics> service)
      : world_(&world), service_(std::move(service)) {}
  ~GameAnalyticsHolder() override {
    auto it = installed().find(world_);
    if (it != installed().end() && it->second == service_.get()) installed().erase(it);
  }
  GameAnalytics& service() { return *service_; }

 private:
  const World* world_;
  std::unique_ptr<GameAnalytics> service_;
};

}  // namespace

std::string_view ad_action_name(AdAction action) {
  switch (action) {
    case AdAction::clicked: return "clicked";
    case AdAction::show: return "show";
    case AdAction::failed_show: return "failed_show";
    case AdAction::reward_received: return "reward_received";
    case AdAction::undefined: break;
  }
  return "undefined";
}

std::string_view ad_type_name(AdType type) {
  switch (type) {
    case AdType::video: return "video";
    case AdType::rewarded_video: return "rewarded_video";
    case AdType::playable: return "playable";
    case AdType::interstitial: return "interstitial";
    case AdType::offer_wall: return "offer_wall";
    case AdType::banner: return "banner";
    case AdType::undefined: break;
  }
  return "undefined";
}

std::string_view tracking_authorization_name(TrackingAuthorization answer) {
  switch (answer) {
    case TrackingAuthorization::not_determined: return "not determined";
    case TrackingAuthorization::restricted: return "restricted";
    case TrackingAuthorization::denied: return "denied";
    case TrackingAuthorization::authorized: return "authorized";
  }
  return "not determined";
}

GameAnalytics& install_game_analytics(World& world, std::unique_ptr<GameAnalytics> service) {
  MR_ASSERT(service != nullptr);
  auto& holder = world.install(std::make_unique<GameAnalyticsHolder>(world, std::move(service)));
  installed()[&world] = &holder.service();
  return holder.service();
}

GameAnalytics* game_analytics(World& world) {
  auto it = installed().find(&world);
  return it == installed().end() ? nullptr : it->second;
}

}  // namespace engine
