// FirebaseRemoteConfigHandler: a holder for remote-configuration values. The
// remote-configuration service is not part of the game; the ad manager holds
// a reference to this component, and nothing fills or reads the map.
#pragma once

#include "platform/scene.h"

#include <any>
#include <map>
#include <string>

class FirebaseRemoteConfigHandler : public engine::Component {
 public:
  // --- Fields, in declaration order -----------------------------------------
  std::map<std::string, std::any> dict;  ///< remote-configuration values by key; empty
};
