// Placeholders for ad networks that are not part of the game: their settings
// only, kept so a scene can carry them. No operation reads them.
#pragma once

#include "analytics/firebase_remote_config_handler.h"
#include "platform/scene.h"

#include <string>

/// The second network's (AppLovin MAX) settings.
class MaxMediation : public engine::Component {
 public:
  engine::Ref<FirebaseRemoteConfigHandler> _fireBaseRemoteConfigHandler;  ///< scene; not read
  bool maxSDK = false;                                                    ///< not read
};

/// The Mintegral return-on-ad-spend settings; does nothing when enabled.
class MintegralRoas : public engine::Component {
 public:
  std::string MintegralAppId;   ///< empty by default; not read
  std::string MintegralAppKey;  ///< empty by default; not read
  void start() override {}
};
