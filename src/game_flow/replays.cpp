// Replays in the game: every ride is recorded; a win that stores a new best
// time keeps its ride as the level's best, whose ghost then rides beside the
// player; the win screen's WATCH rides the ride just finished again.
#include "game_flow/best_rides.h"
#include "game_flow/corner_banners.h"
#include "game_flow/ghost_rider.h"
#include "game_flow/menu_manager.h"
#include "platform/log.h"
#include "ride/camera_controller.h"
#include "ride/motorcycle_controller.h"

namespace {

void show(const engine::ObjectRef& o, bool on) {
  if (o) o->set_active(on);
}

}  // namespace

void MenuManager::start_recording(Motorcycle_Controller& bike, const engine::ObjectTemplate& level,
                                  const std::string& checkpoint) {
  keep_when_complete_ = false;
  recorder_.begin(
      world(), RideRecorder::Start{_LevelNumber, level.source(), _MotorCyclePrefab.source(), checkpoint, _LevelTimer},
      bike);
}

void MenuManager::show_ghost(engine::Object& level_object, const engine::ObjectTemplate& level,
                             Motorcycle_Controller& bike) {
  if (!best_rides::ghost_on(world())) return;
  std::string why_not;
  std::shared_ptr<const replay::Replay> best =
      best_rides::find(world(), _LevelNumber, level, _MotorCyclePrefab, &why_not);
  if (!best) {
    if (!why_not.empty()) log().info("level {} rides without the ghost of its best ride: {}", _LevelNumber, why_not);
    return;
  }
  // A child of the level: it goes with it.
  engine::Object& ghost_object = scene().create("Ghost", &level_object);
  auto& ghost = ghost_object.add_component<GhostRider>();
  ghost.ride = std::move(best);
  const engine::Ref<MenuManager> self(this);
  ghost.timer = [self] {
    const MenuManager* m = self.get();
    return m ? m->_LevelTimer : 0.0f;
  };
  ghost.copy_looks(bike);
}

void MenuManager::keep_best_ride() {
  if (!recorder_.complete()) {
    // The frame the ride ended in is not recorded yet: keep it once it is.
    keep_when_complete_ = recorder_.recording();
    return;
  }
  keep_when_complete_ = false;
  if (const std::shared_ptr<const replay::Replay> ride = recorder_.replay()) best_rides::keep(world(), *ride);
}

void MenuManager::WatchReplay() {
  if (last_ride_) watch(last_ride_, true);
}

void MenuManager::WatchReplay(std::shared_ptr<const replay::Replay> ride) { watch(std::move(ride), false); }

void MenuManager::watch(std::shared_ptr<const replay::Replay> ride, bool from_win) {
  if (!ride || watch_stage_) return;
  watch_from_win_ = from_win;
  watched_.reset();
  // A ride watched is no ride of the player's: nothing of it is recorded.
  recorder_.stop();
  keep_when_complete_ = false;
  for (const engine::ObjectRef* screen :
       {&_WinScreen, &_CrashedScreen, &_PausedScreen, &_GameScreen1, &_GameScreen2, &_LoadScreen, &_MainMenu,
        &_ModeSelect, &_LevelSelect, &_LevelSelect1, &_LevelSelect2}) {
    show(*screen, false);
  }
  if (_Overlay) _Overlay->object().set_active(false);
  show(_ReplayScreen, true);
  corner_banners::show(false);  // a watch keeps a ride's screen: BACK stays free
  // The scenery of the ride's mode, as a start of its level shows it.
  select_mode(modes::mode_of_level(ride->level));
  show(Env, m2);
  show(Envwater, m3);
  show(victoryeffects1, false);
  show(victoryeffects2, false);
  if (victoryeffects && !victoryeffects->parent()) scene().destroy(*victoryeffects);
  // The ride's level and bike go; the stage builds them anew, as they were
  // when the ride began.
  for (engine::Object* old_level : scene().find_all_with_tag("Level")) scene().destroy(*old_level);
  if (engine::Object* old_bike = scene().find("MotoCS(Clone)")) scene().destroy(*old_bike);
  engine::Object& stage_object = scene().create("ReplayStage");
  auto& stage = stage_object.add_component<ReplayStage>();
  stage.ride = std::move(ride);
  watch_stage_ = &stage_object;
  const engine::Ref<MenuManager> self(this);
  stage.on_ended.add([self] {
    if (MenuManager* m = self.get()) m->start_named("WatchEnding", m->watch_ending());
  });
}

engine::Sequence MenuManager::watch_ending() {
  // A moment on the ride's last picture before the screens come back.
  co_await engine::wait_seconds(1.0);
  EndWatch();
}

void MenuManager::EndWatch() {
  stop_sequence("WatchEnding");
  engine::Object* stage_object = watch_stage_.get();
  if (!stage_object) return;
  if (auto* stage = stage_object->get_component<ReplayStage>()) {
    if (stage->ended()) {
      watched_ = stage->result();
    } else if (Motorcycle_Controller* bike = stage->bike()) {
      // Cut short: the bike stays where the watch left it.
      bike->hold_motion();
    }
  }
  scene().destroy(*stage_object);
  watch_stage_ = nullptr;
  show(_ReplayScreen, false);
  if (engine::Object* camera = scene().find("PlayerCamera")) {
    if (auto* follow = camera->get_component<CameraController>()) follow->set_enabled(true);
  }
  if (watch_from_win_) {
    show(_WinScreen, true);
    corner_banners::show(true);
  }
  on_watch_ended.invoke();
}

void MenuManager::GhostButton() {
  PlayButtonSound();
  best_rides::set_ghost_on(world(), !best_rides::ghost_on(world()));
  show_ghost_setting();
}

void MenuManager::show_ghost_setting() {
  if (_GhostLabel) _GhostLabel->text = best_rides::ghost_on(world()) ? "GHOST: ON" : "GHOST: OFF";
}
