/*
 * Maps the analytics enums to the fixed texts that stand for them in events and logs. The
 * functions hold no state and return views of string literals, so a result stays valid for the
 * whole run.
 */
#include "platform/game_analytics.h"

#include "platform/assert.h"
#include "platform/world.h"

namespace engine {

std::string_view ad_action_name(AdAction action) {
  switch (action) {
    case AdAction::clicked: return "clicked";
    case AdAction::show: return "show";
    case AdAction::failed_show: return "failed_show";
    case AdAction::reward_received: return "reward_received";
    // Leaves the switch to share the return below with values outside the enum. With no default
    // label, compilers can warn about an enumerator that has no case.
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
  // Reached only by a value outside the enum, which reads as no answer yet.
  return "not determined";
}

}  // namespace engine
