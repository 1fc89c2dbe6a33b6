// Level loading: the sequence that turns the current screen into a running
// ride — an ad break, the scenery's look, the load screen, the level and the
// bike (at the start or the stored checkpoint), then "3", "2", "1", "GO".
#include "ads/ads_controller.h"
#include "alerts/alert_message.h"
#include "game_flow/checkpoint_keys.h"
#include "game_flow/corner_banners.h"
#include "game_flow/hud_text.h"
#include "game_flow/menu_manager.h"
#include "game_flow/ride_start.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/store.h"
#include "ride/body_trigger.h"
#include "ride/checkpoint_controller.h"
#include "ride/motorcycle_controller.h"

namespace {

AdsController* ads() { return AdsController::Instance.get(); }

void show(const engine::ObjectRef& o, bool on) {
  if (o) o->set_active(on);
}

}  // namespace

void MenuManager::LoadLevel(int levelNumber) { start_named("LoadLevelCoroutine", LoadLevelCoroutine(levelNumber)); }

void MenuManager::connect_ride(engine::Object& level, engine::Object& bike) {
  // The ride's signals reach this manager through its handle: a bike that
  // outlives it reports to nobody.
  const engine::Ref<MenuManager> self(this);
  if (auto* controller = bike.get_component<Motorcycle_Controller>()) {
    controller->on_crashed.add([self] {
      if (MenuManager* m = self.get()) m->Crashed();
    });
    controller->on_step.add([self](ride::BikeControls controls) {
      if (MenuManager* m = self.get()) m->recorder_.step(controls);
    });
    controller->on_command.add([self](ride::BikeCommand command) {
      if (MenuManager* m = self.get()) m->recorder_.command(command);
    });
    controller->on_ground_changed.add([self](bool on_ground) {
      if (MenuManager* m = self.get()) m->_IsOnGround = on_ground;
    });
  }
  if (auto* trigger = bike.get_component_in_children<BodyTrigger>(true)) {
    trigger->finish_style = ride_start::finish_style(mode());
    trigger->on_finish_line.add([self] {
      if (MenuManager* m = self.get()) m->FinishedSound();
    });
    trigger->on_finished.add([self] {
      if (MenuManager* m = self.get()) m->Finished();
    });
  }
  for (CheckPointController* checkpoint : level.get_components_in_children<CheckPointController>(true)) {
    checkpoint->ride_going = [self] {
      const MenuManager* m = self.get();
      return m && !m->_Crashed;
    };
    checkpoint->on_passed.add([self](const std::string& name) {
      if (MenuManager* m = self.get()) m->save_checkpoint(name);
    });
  }
}

void MenuManager::fade_overlay_in_at_once() {
  if (!_Overlay) return;
  _Overlay->object().set_active(true);
  _Overlay->set_render_alpha(0.01f);
  _Overlay->cross_fade_alpha(1.0f, 0.0f);
}

void MenuManager::pick_scenery() {
  engine::Renderer* renderer = world().has_renderer() ? &world().renderer() : nullptr;
  if (m1 && sky.size() >= 6) {
    RandomChangeSky = random().range(0, 6);
    if (renderer) renderer->set_sky(sky[static_cast<std::size_t>(RandomChangeSky)]);
  }
  if (m2 && Envtex.size() >= 18 && EnvMaterial.size() >= 6 && M2Ramptex.size() >= 3 && M2Rampmaterial.size() >= 3 &&
      sky.size() >= 3) {
    RandomChangeEnv = random().range(0, 3);
    const auto k = static_cast<std::size_t>(RandomChangeEnv);
    for (std::size_t i = 0; i < 6; ++i) EnvMaterial[i]->set_main_texture(Envtex[6 * k + i]);
    for (std::size_t j = 0; j < 3; ++j) M2Rampmaterial[j]->set_main_texture(M2Ramptex[k]);
    if (renderer) renderer->set_sky(sky[k]);
  }
}

void MenuManager::return_to_level_select() {
  // A level that cannot be built sends the player back to where they chose it.
  show(_LoadScreen, false);
  show(_LoadingImage, false);
  if (_Overlay) _Overlay->object().set_active(false);
  show(_ModeSelect, true);
  if (m1) show(_LevelSelect, true);
  if (m2) show(_LevelSelect1, true);
  if (m3) show(_LevelSelect2, true);
  start_named("FadeMusic", FadeMusic(true));
}

engine::Sequence MenuManager::LoadLevelCoroutine(int levelNumber) {
  // 1. A crash screen that is still counting down goes away, and so does a
  // win screen still to come (what its finish earned is kept).
  stop_sequence("CrashedCoroutine");
  settle_pending_win();
  co_await engine::end_of_frame();

  // 2. The ad-loading notice covers the buttons while the ad break comes up.
  if (engine::Object* notice = panel(screens::Screen::ad_loading_notice)) notice->set_active(true);
  co_await engine::wait_seconds(1.5);

  // 3. Ad break and set-up.
  if (AdsController* a = ads()) a->ShowInterstitialAd_Admob();
  corner_banners::show(true);
  if (engine::Object* notice = panel(screens::Screen::ad_loading_notice)) notice->set_active(false);
  time().set_scale(1.0f);
  fade_overlay_in_at_once();
  pick_scenery();
  show(_LoadingImage, true);
  if (_LoadingLabel) _LoadingLabel->text = "LOADING";
  show(_LoadScreen, true);
  for (const engine::ObjectRef* screen :
       {&_PausedScreen, &_LevelSelect, &_LevelSelect1, &_LevelSelect2, &_ModeSelect, &_CrashedScreen, &_WinScreen}) {
    show(*screen, false);
  }
  if (victoryeffects) {
    victoryeffects->set_active(false);
    // A parachute that left its bike at the last finish goes with that bike.
    if (!victoryeffects->parent()) scene().destroy(*victoryeffects, 0.1f);
  }
  show(victoryeffects1, false);
  show(victoryeffects2, false);
  show(_GameScreen1, false);
  show(_GameScreen2, false);
  if (levelNumber != _LevelNumber) DeleteCheckpoint();  // the level left behind keeps none
  _LevelNumber = levelNumber;
  if (engine::Object* old_bike = scene().find("MotoCS(Clone)")) scene().destroy(*old_bike, 0.1f);
  co_await engine::wait_seconds(4.0);

  // 4. The previous level goes; the new one is read.
  for (engine::Object* old_level : scene().find_all_with_tag("Level")) scene().destroy(*old_level, 0.1f);
  const engine::ObjectTemplate level = world().resources().load("Level" + std::to_string(levelNumber));
  co_await engine::wait_seconds(1.0);

  // 5. Build.
  if (!level) {
    // The log names the file and the field; the player learns only that the
    // level did not come, over the level select they are back at.
    log().error("level {} cannot be played: its file is missing or invalid", levelNumber);
    return_to_level_select();
    if (AlertMessage* alert = AlertMessage::Instance.get())
      alert->ShowAlert_Ok(std::nullopt, std::string(kLevelNotLoaded));
    co_return;
  }
  engine::Object& level_object = scene().instantiate(level, engine::Vec3(0.0f), engine::identity_rotation());
  std::string checkpoint_name;
  if (store().has(checkpoint_keys::name(_LevelNumber))) {
    checkpoint_name = store().get_string(checkpoint_keys::name(_LevelNumber));
  }
  const ride_start::Spawn spawn = ride_start::spawn_point(scene(), checkpoint_name);
  engine::Object* resume_at = spawn.checkpoint;
  if (!checkpoint_name.empty() && !resume_at) {
    log().error("level {} has no checkpoint \"{}\"; starting from the start", _LevelNumber, checkpoint_name);
  }
  connect_ride(level_object, scene().instantiate(_MotorCyclePrefab, spawn.position, engine::identity_rotation()));
  Bike = scene().find("MotoCS(Clone)");
  bikebody = scene().find("MotoCS(Clone)/body");
  victoryeffects = scene().find("MotoCS(Clone)/body/ParachuteMan");
  if (victoryeffects) victoryeffects->set_active(false);
  if (resume_at) {
    _LevelTimer = store().get_float(checkpoint_keys::time(_LevelNumber));
    store().set_string(checkpoint_keys::kCurrent, checkpoint_name);
    store().save();
  } else {
    _LevelTimer = 0.0f;
    store().remove(checkpoint_keys::kCurrent);
  }
  if (Motorcycle_Controller* spawned = Motorcycle_Controller::Instance.get()) {
    start_recording(*spawned, level, resume_at ? checkpoint_name : std::string());
    show_ghost(level_object, level, *spawned);
  }

  _FinishTransform = scene().find_with_tag("Finish");
  Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
  _PlayerTransform = bike && bike->body ? &bike->body->object() : nullptr;
  if (_FinishTransform && _PlayerTransform && _DistanceLabel) {
    _DistanceLabel->text = format_distance(_FinishTransform->position(), _PlayerTransform->position());
  }
  if (_LevelLabel) _LevelLabel->text = format_level_label(_LevelNumber);
  if (_TimeLabel) _TimeLabel->text = format_level_time(_LevelTimer);
  _Crashed = false;
  if (_Overlay) _Overlay->cross_fade_alpha(0.01f, 3.0f);
  const engine::Ref<engine::UiCanvasGroup> group(_GameScreen1 ? _GameScreen1->get_component<engine::UiCanvasGroup>()
                                                              : nullptr);
  if (group) group->alpha = 1.0f;
  corner_banners::show(false);
  start_named("FadeMusic", FadeMusic(false));
  show(_LoadingImage, false);
  co_await engine::end_of_frame();

  // 6 to 9. The count-down.
  if (_LoadingLabel) _LoadingLabel->text = "3";
  co_await engine::end_of_frame();
  PlayButtonSound();
  co_await engine::wait_seconds(1.0);
  if (_LoadingLabel) _LoadingLabel->text = "2";
  PlayButtonSound();
  co_await engine::wait_seconds(1.0);
  if (_LoadingLabel) _LoadingLabel->text = "1";
  PlayButtonSound();
  show(_GameScreen1, true);
  co_await engine::wait_seconds(1.0);

  // 10. "GO": the wheels turn, the ride screens come up and the timer runs.
  if (_SFXSource && _CountDownClip) _SFXSource->play_one_shot(_CountDownClip);
  if (_LoadingLabel) _LoadingLabel->text = "GO";
  if (_Overlay) _Overlay->object().set_active(false);
  if (Motorcycle_Controller::Instance) Motorcycle_Controller::Instance->UnFreezeWheels();
  show(_GameScreen2, true);
  show(_GameScreen1, true);
  show(_LoadScreen, false);
  co_await engine::wait_seconds(1.0);
  if (group) group->alpha = 1.0f;
}
