#include "analytics/fire_base_initializer.h"

#include "analytics/firebase_analytics_handler.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/world.h"

void FireBaseInitializer::awake() {
  if (Instance) return;
  Instance = this;
  if (object().parent() == nullptr) scene().keep_across_loads(object());
  OnFireBase();
}

void FireBaseInitializer::OnFireBase() {
  // The answer may come after this component was destroyed; the handle then
  // makes it a no-op.
  const engine::Ref<FireBaseInitializer> self(this);
  auto done = [self](engine::DependencyStatus status) {
    if (FireBaseInitializer* initializer = self.get()) initializer->OnDependencyCheck(status);
  };
  if (engine::FirebaseAnalytics* service = world().find<engine::FirebaseAnalytics>()) {
    service->check_and_fix_dependencies(std::move(done));
  } else {
    // A world without the SDK is a device whose dependencies cannot be
    // resolved: the same answer, on the same road back.
    world().main_thread().post([done] { done(engine::DependencyStatus::unavailable_other); });
  }
}

void FireBaseInitializer::OnDependencyCheck(engine::DependencyStatus status) {
  _dependencyStatus = status;
  if (status == engine::DependencyStatus::available) {
    InitializeFirebase();
  } else {
    log().error("Could not resolve all Firebase dependencies: {}", engine::dependency_status_name(status));
  }
}

void FireBaseInitializer::InitializeFirebase() {
  _firebaseInitialized = true;
  if (FirebaseAnalyticsHandler::Instance) FirebaseAnalyticsHandler::Instance->InitializeFirebase_Analytics();
}
