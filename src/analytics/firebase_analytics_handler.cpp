/*
 * Passes analytics events to the Firebase service once FireBaseInitializer has found the
 * dependencies available and called InitializeFirebase_Analytics on Instance. Until then
 * isInitialized is false and events are dropped, not queued. The service is looked up in the world
 * on each call, so a world without one sends nothing.
 */
#include "analytics/firebase_analytics_handler.h"

#include "analytics/fire_base_initializer.h"
#include "platform/firebase_analytics.h"
#include "platform/log.h"
#include "platform/world.h"

#include <chrono>

void FirebaseAnalyticsHandler::awake() {
  if (!Instance) {
    Instance = this;
  } else {
    // Removes only this extra component; its object stays.
    scene().destroy(*this);
  }
}

void FirebaseAnalyticsHandler::LogFirebaseEvent(std::string_view eventName) {
  std::string_view state;
  // The initializer's flag, not the isInitialized that gates sending; without an initializer the
  // state stays empty.
  if (FireBaseInitializer::Instance) state = FireBaseInitializer::Instance->_firebaseInitialized ? "True" : "False";
  log().info("{} {}", state, eventName);
  if (!isInitialized) return;
  if (engine::FirebaseAnalytics* service = world().find<engine::FirebaseAnalytics>()) service->log_event(eventName);
}

void FirebaseAnalyticsHandler::LogFirebaseEvent(std::string_view eventName, std::string_view parameterName,
                                                std::string_view parameterValue) {
  // Unlike the name-only form, this writes no log line for a dropped event.
  if (!isInitialized) return;
  if (engine::FirebaseAnalytics* service = world().find<engine::FirebaseAnalytics>())
    service->log_event(eventName, parameterName, parameterValue);
}

void FirebaseAnalyticsHandler::LogFirebaseEvent(std::string_view eventName,
                                                std::span<const engine::EventParameter> parameters) {
  if (!isInitialized) return;
  if (engine::FirebaseAnalytics* service = world().find<engine::FirebaseAnalytics>())
    service->log_event(eventName, parameters);
}

void FirebaseAnalyticsHandler::InitializeFirebase_Analytics() {
  engine::FirebaseAnalytics* service = world().find<engine::FirebaseAnalytics>();
  log().info("Enabling data collection.");
  if (service) service->set_analytics_collection_enabled(true);
  log().info("Set user properties.");
  if (service) service->set_user_property(engine::kUserPropertySignUpMethod, "Google");
  if (service) service->set_session_timeout(std::chrono::minutes(30));
  // Set even when no service was found; the senders' own null checks cover that case.
  isInitialized = true;
}
