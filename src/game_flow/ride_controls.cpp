// The ride's controls and heads-up display: the per-frame update (timer,
// distance, keys and gamepad, pause, restart), the on-screen buttons, pause
// and the two restarts.
#include "ads/ads_controller.h"
#include "game_flow/corner_banners.h"
#include "game_flow/hud_text.h"
#include "game_flow/menu_manager.h"
#include "platform/physics.h"
#include "ride/motorcycle_controller.h"

namespace {

bool shown(const engine::ObjectRef& o) { return o && o->active_self(); }

}  // namespace

void MenuManager::update() {
  controls_.read(input());

  // 1. Escape while paused resumes; that press is not handled again below.
  bool escape_used = false;
  if (shown(_PausedScreen) && controls_.pause) {
    PausePressed();
    escape_used = true;
  }

  // 2. The ride itself, while the ride screen is up and nothing is loading.
  bool timer_ran = false;
  if (!shown(_LoadScreen) && shown(_GameScreen2)) {
    _LevelTimer += time().delta();
    timer_ran = true;
    if (_TimeLabel) _TimeLabel->text = format_level_time(_LevelTimer);
    if (_FinishTransform && _PlayerTransform && _DistanceLabel) {
      _DistanceLabel->text = format_distance(_FinishTransform->position(), _PlayerTransform->position());
    }

    // Each control: a release of any of its inputs wins in its frame; while
    // one is held the start operation runs again every frame.
    const struct {
      const ride::ControlReading& reading;
      void (MenuManager::*stop)();
      void (MenuManager::*start)();
    } table[] = {
        {controls_.accelerate, &MenuManager::AccelerateStop, &MenuManager::AccelerateStart},
        {controls_.brake, &MenuManager::BrakeStop, &MenuManager::BrakeStart},
        {controls_.back, &MenuManager::LeftStop, &MenuManager::LeftStart},
        {controls_.forward, &MenuManager::RightStop, &MenuManager::RightStart},
    };
    for (const auto& control : table) {
      if (control.reading.released) {
        (this->*control.stop)();
      } else if (control.reading.held) {
        (this->*control.start)();
      }
    }

    if (controls_.restart) Restart();
    if (controls_.pause && !escape_used) PausePressed();

    if (_RestartTimer >= 0.0f) {
      _RestartTimer += time().delta();
      if (_RestartTimer > 1.0f) {
        _RestartTimer = -1.0f;
        RestartCourse();
      }
    }
  }

  // 3. Jump on any screen, as long as there is a bike.
  if (controls_.jump && Motorcycle_Controller::Instance) Motorcycle_Controller::Instance->jump = true;

  // The ride's recording hears of every frame, after the timer's.
  recorder_.frame(time().delta(), timer_ran, _LevelTimer);
  if (keep_when_complete_) keep_best_ride();
  if (const engine::Object* stage_object = watch_stage_.get(); stage_object && _ReplayTimeLabel) {
    if (const auto* stage = stage_object->get_component<ReplayStage>()) {
      _ReplayTimeLabel->text = format_level_time(stage->clock());
    }
  }
}

void MenuManager::AccelerateStart() {
  if (Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get()) bike->accelerate = true;
}
void MenuManager::AccelerateStop() {
  if (Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get()) bike->accelerate = false;
}
void MenuManager::BrakeStart() {
  if (Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get()) bike->brake = true;
}
void MenuManager::BrakeStop() {
  if (Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get()) bike->brake = false;
}
void MenuManager::LeftStart() {
  if (Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get()) bike->left = bike->leftORright = true;
}
void MenuManager::LeftStop() {
  if (Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get()) bike->left = bike->leftORright = false;
}
void MenuManager::RightStart() {
  if (Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get()) bike->right = bike->leftORright = true;
}
void MenuManager::RightStop() {
  if (Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get()) bike->right = bike->leftORright = false;
}
void MenuManager::JumpStart() {
  if (Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get()) bike->jump = true;
}
void MenuManager::JumpStop() {
  if (Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get()) bike->jump = false;
}
void MenuManager::OnGround() { _IsOnGround = true; }
void MenuManager::OffGround() { _IsOnGround = false; }

void MenuManager::PausePressed() {
  corner_banners::show(false);
  // The bike and its rider hold still while paused and go on with the
  // motion they had: at speed or in mid-air the ride continues as it was.
  Motorcycle_Controller* bike = Bike ? Bike->get_component<Motorcycle_Controller>() : nullptr;
  if (shown(_PausedScreen)) {
    _PausedScreen->set_active(false);
    if (_GameScreen2) _GameScreen2->set_active(true);
    if (bike) bike->resume_motion();
    time().set_scale(1.0f);
    if (_GameScreen1) _GameScreen1->set_active(true);
  } else {
    if (engine::Object* notice = panel(screens::Screen::ad_loading_notice)) notice->set_active(true);
    if (_PausedScreen) _PausedScreen->set_active(true);
    if (_GameScreen1) _GameScreen1->set_active(false);
    if (_GameScreen2) _GameScreen2->set_active(false);
    start_named("AdLoading", AdLoading());
    if (bike) bike->hold_motion();
  }
}

void MenuManager::Restart() {
  corner_banners::show(false);
  start_named("LoadLevelCoroutine", LoadLevelCoroutine(_LevelNumber));
  if (Checkpoint) Checkpoint->set_interactable(false);
}

void MenuManager::RestartCourse() {
  corner_banners::show(false);
  DeleteCheckpoint();
  start_named("LoadLevelCoroutine", LoadLevelCoroutine(_LevelNumber));
}

void MenuManager::RestartButtonStart() { _RestartTimer = 0.0f; }

void MenuManager::RestartButtonEnd() {
  if (_RestartTimer >= 1.0f) {
    RestartCourse();
  } else if (_RestartTimer >= 0.0f) {
    Restart();
  }
  _RestartTimer = -1.0f;
}
