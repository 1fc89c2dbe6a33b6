// The ride's controls and heads-up display: the per-frame update (timer,
// distance, keys and gamepad, pause, restart), the on-screen buttons, pause
// and the two restarts.
#include "ads/ads_controller.h"
#include "game_flow/menu_manager.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "ride/motorcycle_controller.h"

namespace {

void hide_ride_banners() {
  if (AdsController* ads = AdsController::Instance.get()) {
    ads->HideBannerAd_Admob(1);
    ads->HideBannerAd_Admob(2);
  }
}

bool shown(const engine::ObjectRef& o) { return o && o->active_self(); }

}  // namespace

void MenuManager::update() {
  engine::Input& in = input();

  // 1. Escape while paused resumes; that press is not handled again below.
  bool escape_used = false;
  const bool escape = in.went_down(engine::Key::escape) || in.gamepad_went_down(engine::GamepadButton::start);
  if (shown(_PausedScreen) && escape) {
    PausePressed();
    escape_used = true;
  }

  // 2. The ride itself, while the ride screen is up and nothing is loading.
  if (!shown(_LoadScreen) && shown(_GameScreen2)) {
    _LevelTimer += time().delta();
    if (_TimeLabel) _TimeLabel->text = format_level_time(_LevelTimer);
    if (_FinishTransform && _PlayerTransform && _DistanceLabel) {
      _DistanceLabel->text = format_distance(_FinishTransform->position(), _PlayerTransform->position());
    }

    // Each control: a release of any of its inputs wins in its frame; while
    // one is held the start operation runs again every frame.
    const auto pad = [&](engine::GamepadButton b) { return in.gamepad_held(b); };
    const auto pad_up = [&](engine::GamepadButton b) { return in.gamepad_went_up(b); };
    const float stick = in.gamepad_axis(engine::GamepadAxis::left_x);
    const float right_trigger = in.gamepad_axis(engine::GamepadAxis::right_trigger);
    const float left_trigger = in.gamepad_axis(engine::GamepadAxis::left_trigger);
    const bool accelerate_pad = right_trigger > 0.5f || pad(engine::GamepadButton::a);
    const bool brake_pad = left_trigger > 0.5f || pad(engine::GamepadButton::b);
    const bool back_pad = stick < -0.5f || pad(engine::GamepadButton::left_shoulder);
    const bool forward_pad = stick > 0.5f || pad(engine::GamepadButton::right_shoulder);

    struct Control {
      bool released;
      bool held;
      void (MenuManager::*stop)();
      void (MenuManager::*start)();
    };
    const Control controls[] = {
        {in.went_up(engine::Key::up) || in.went_up(engine::Key::w) || pad_up(engine::GamepadButton::a) ||
             (was_accelerate_pad_ && !accelerate_pad),
         in.held(engine::Key::up) || in.held(engine::Key::w) || accelerate_pad, &MenuManager::AccelerateStop,
         &MenuManager::AccelerateStart},
        {in.went_up(engine::Key::down) || in.went_up(engine::Key::s) || pad_up(engine::GamepadButton::b) ||
             (was_brake_pad_ && !brake_pad),
         in.held(engine::Key::down) || in.held(engine::Key::s) || brake_pad, &MenuManager::BrakeStop,
         &MenuManager::BrakeStart},
        {in.went_up(engine::Key::left) || in.went_up(engine::Key::a) ||
             pad_up(engine::GamepadButton::left_shoulder) || (was_back_pad_ && !back_pad),
         in.held(engine::Key::left) || in.held(engine::Key::a) || back_pad, &MenuManager::LeftStop,
         &MenuManager::LeftStart},
        {in.went_up(engine::Key::right) || in.went_up(engine::Key::d) ||
             pad_up(engine::GamepadButton::right_shoulder) || (was_forward_pad_ && !forward_pad),
         in.held(engine::Key::right) || in.held(engine::Key::d) || forward_pad, &MenuManager::RightStop,
         &MenuManager::RightStart},
    };
    for (const Control& c : controls) {
      if (c.released) {
        (this->*c.stop)();
      } else if (c.held) {
        (this->*c.start)();
      }
    }
    was_accelerate_pad_ = accelerate_pad;
    was_brake_pad_ = brake_pad;
    was_back_pad_ = back_pad;
    was_forward_pad_ = forward_pad;

    if (in.went_down(engine::Key::r)) Restart();
    if (escape && !escape_used) PausePressed();

    if (_RestartTimer >= 0.0f) {
      _RestartTimer += time().delta();
      if (_RestartTimer > 1.0f) {
        _RestartTimer = -1.0f;
        RestartCourse();
      }
    }
  }

  // 3. Jump on any screen, as long as there is a bike.
  const bool jump = in.went_down(engine::Key::space) || in.gamepad_went_down(engine::GamepadButton::y) ||
                    in.gamepad_went_down(engine::GamepadButton::x);
  if (jump && Motorcycle_Controller::Instance) Motorcycle_Controller::Instance->jump = true;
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
  hide_ride_banners();
  engine::RigidBody* frame = bikebody ? bikebody->get_component<engine::RigidBody>() : nullptr;
  if (shown(_PausedScreen)) {
    _PausedScreen->set_active(false);
    if (_GameScreen2) _GameScreen2->set_active(true);
    if (frame) frame->set_kinematic(false);
    time().set_scale(1.0f);
    if (_GameScreen1) _GameScreen1->set_active(true);
  } else {
    if (engine::Object* notice = panel(15)) notice->set_active(true);
    if (_PausedScreen) _PausedScreen->set_active(true);
    if (_GameScreen1) _GameScreen1->set_active(false);
    if (_GameScreen2) _GameScreen2->set_active(false);
    start_named("AdLoading", AdLoading());
    // The frame holds its place while the game is paused.
    if (frame) frame->set_kinematic(true);
  }
}

void MenuManager::Restart() {
  hide_ride_banners();
  start_named("LoadLevelCoroutine", LoadLevelCoroutine(_LevelNumber));
  if (Checkpoint) Checkpoint->set_interactable(false);
}

void MenuManager::RestartCourse() {
  hide_ride_banners();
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
