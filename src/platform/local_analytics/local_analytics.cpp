#include "platform/local_analytics/local_analytics.h"

#include "platform/local_analytics/analytics_record.h"
#include "platform/world.h"

namespace engine {
namespace {

// Paces the dependency checks at the end of every frame.
class DependencyCheckPacer final : public System {
 public:
  explicit DependencyCheckPacer(LocalFirebaseAnalytics& service) : service_(service) {}
  void frame_end() override { service_.advance(); }

 private:
  LocalFirebaseAnalytics& service_;
};

}  // namespace

LocalAnalytics install_local_analytics(World& world, const LocalAnalyticsSettings& settings) {
  const std::filesystem::path& folder = world.config().data_dir;
  auto record =
      AnalyticsRecord::open(folder.empty() ? std::filesystem::path() : folder / kAnalyticsRecordFile, world.log());
  // Real time, not game time: a paused game is still a session going on.
  auto clock = [&world] { return world.time().real_time(); };
  auto firebase =
      std::make_unique<LocalFirebaseAnalytics>(record, world.main_thread_shared(), clock, settings.firebase);
  auto game = std::make_unique<LocalGameAnalytics>(record, world.log(), clock, settings.game_analytics);
  LocalAnalytics installed{*firebase, *game};
  world.install_service<FirebaseAnalytics>(std::move(firebase));
  world.install_service<GameAnalytics>(std::move(game));
  world.install(std::make_unique<DependencyCheckPacer>(installed.firebase));
  return installed;
}

}  // namespace engine
