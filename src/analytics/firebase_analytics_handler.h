// FirebaseAnalyticsHandler: configures Firebase Analytics once Firebase is up
// and is the one way the game logs Firebase Analytics events. Events logged
// before it is configured, or after the dependency check failed, are dropped,
// never queued. Everyone reaches it through Instance; a second handler
// removes itself.
#pragma once

#include "platform/firebase_analytics.h"
#include "platform/scene.h"

#include <span>
#include <string_view>

class FirebaseAnalyticsHandler : public engine::Component {
 public:
  // --- Fields, in declaration order -----------------------------------------
  static inline engine::Ref<FirebaseAnalyticsHandler> Instance;  ///< the live handler; set at creation
  bool isInitialized = false;  ///< Firebase Analytics is configured; events are sent only while set

  // --- Engine hooks ------------------------------------------------------------
  void awake() override;

  // --- Operations ----------------------------------------------------------------
  /// Writes "<True|False|> <eventName>" to the log, then sends the event
  /// without parameters if configured.
  void LogFirebaseEvent(std::string_view eventName);
  /// Sends the event with one text parameter if configured; writes nothing to
  /// the log. The texts are passed on unchanged.
  void LogFirebaseEvent(std::string_view eventName, std::string_view parameterName, std::string_view parameterValue);
  /// Sends the event with any number of parameters (the ad records, in the
  /// form the service accepts) if configured; writes nothing to the log.
  void LogFirebaseEvent(std::string_view eventName, std::span<const engine::EventParameter> parameters);
  /// Turns collection on, sets the sign-up-method user property to "Google"
  /// and the session timeout to 30 minutes, then sets isInitialized.
  void InitializeFirebase_Analytics();
};
