// FireBaseInitializer: starts Firebase. At creation it asks the SDK to check
// (and fix) its dependencies on the device; when the answer, delivered on the
// main thread, says they are available, it has FirebaseAnalyticsHandler
// configure Firebase Analytics. Any other answer leaves Firebase unused for
// the rest of the run. The first initializer keeps its root object across
// scene loads; a later one stays inert.
#pragma once

#include "platform/firebase_analytics.h"
#include "platform/scene.h"

class FireBaseInitializer : public engine::Component {
 public:
  // --- Fields, in declaration order -----------------------------------------
  static inline engine::Ref<FireBaseInitializer> Instance;  ///< the live initializer; set at creation
  engine::DependencyStatus _dependencyStatus = engine::DependencyStatus::unavailable_other;  ///< the check's result
  bool _firebaseInitialized = false;  ///< the check said the dependencies are available

  // --- Engine hooks ------------------------------------------------------------
  void awake() override;

  // --- Operations ----------------------------------------------------------------
  /// Starts the dependency check; its completion arrives on the main thread.
  void OnFireBase();
  /// Marks Firebase as up and configures Firebase Analytics.
  void InitializeFirebase();

 private:
  void OnDependencyCheck(engine::DependencyStatus status);
};
