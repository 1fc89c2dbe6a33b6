// The menus: the main-menu and navigation buttons, the mode choice (and the
// direct start of a level), home, the music fades, the sound switch and the
// click; and the scene components that lead to the Game scene.
#include "ads/ads_controller.h"
#include "game_flow/menu_manager.h"
#include "game_flow/scene_components.h"
#include "game_flow/settings.h"
#include "platform/audio.h"
#include "platform/device.h"

namespace {

using screens::Screen;

// Turns button presses into screen changes, a chosen mode, music and sound changes, or a scene
// load. Named buttons swap canvas panels, while a mode button sets the flags, the scenery and the
// level buttons before its list is shown. Both ways home settle a pending win first; one then
// reloads the Game scene after an ad, the other shows the main menu in place.
AdsController* ads() { return AdsController::Instance.get(); }

void show(engine::Object* o, bool on) {
  if (o) o->set_active(on);
}

void show(const engine::ObjectRef& o, bool on) { show(o.get(), on); }

}  // namespace

// Names are matched exactly, one test after another; an unknown name only clicks.
void MenuManager::ButtonFunction(const std::string& ButtonName) {
  PlayButtonSound();
  const std::string& name = ButtonName;
  if (name == "Play") {
    show(panel(Screen::main_menu), false);
    show(panel(Screen::mode_select), true);
  }
  if (name == "setting") {
    show(panel(Screen::main_menu), false);
    show(panel(Screen::settings), true);
    if (AdsController* a = ads()) a->ShowBannerAd_Admob(2);
  }
  if (name == "settingBack") {
    show(panel(Screen::settings), false);
    show(panel(Screen::main_menu), true);
    if (AdsController* a = ads()) a->HideBannerAd_Admob(2);
  }
  if (name == "exit") {
    show(panel(Screen::main_menu), false);
    show(panel(Screen::ad_loading_notice), true);
    show(panel(Screen::exit_confirmation), true);
    start_named("AdLoading", AdLoading());
  }
  if (name == "no") {
    show(panel(Screen::main_menu), true);
    show(panel(Screen::exit_confirmation), false);
    if (AdsController* a = ads()) a->HideBannerAd_Admob(2);
  }
  if (name == "yes") device().quit();
  if (name == "rate") device().open_url(settings::kStorePageUrl);
  if (name == "privacypolicy") device().open_url(settings::kPrivacyPolicyUrl);
  if (name == "LevelBack1") {
    show(panel(Screen::level_select1), false);
    show(panel(Screen::mode_select), true);
  }
  if (name == "LevelBack2") {
    show(panel(Screen::level_select2), false);
    show(panel(Screen::mode_select), true);
  }
  if (name == "LevelBack3") {
    show(panel(Screen::level_select3), false);
    show(panel(Screen::mode_select), true);
  }
  if (name == "ModeBack") {
    show(panel(Screen::mode_select), false);
    show(panel(Screen::main_menu), true);
  }
  if (name == "Home") {
    // Must come before homeads: that sequence ends by reloading the scene, and pending_win_
    // belongs to this manager, so an unsettled win would be lost with it.
    settle_pending_win();
    start_named("homeads", homeads());
  }
}

void MenuManager::Mode1() {
  PlayButtonSound();
  // Set before LoadLevelSelect, whose buttons read the flags to find their unlock value.
  select_mode(modes::Mode::one);
  show(_ModeSelect, false);
  LoadLevelSelect();
  show(Env, false);
  show(Envwater, false);
  show(_LevelSelect, true);
}

void MenuManager::Mode2() {
  PlayButtonSound();
  select_mode(modes::Mode::two);
  show(_ModeSelect, false);
  LoadLevelSelect1();
  show(Env, true);
  show(Envwater, false);
  show(_LevelSelect1, true);
}

void MenuManager::Mode3() {
  PlayButtonSound();
  select_mode(modes::Mode::three);
  show(_ModeSelect, false);
  LoadLevelSelect2();
  show(Env, false);
  show(Envwater, true);
  show(_LevelSelect2, true);
}

void MenuManager::StartLevel(int levelNumber) {
  // Runs first because the two scenery lines read the flags it sets: a mode 2 level shows Env and
  // hides Envwater, a mode 1 level hides both.
  select_mode(modes::mode_of_level(levelNumber));
  show(_MainMenu, false);
  show(Env, m2);
  show(Envwater, m3);
  LoadLevel(levelNumber);
}

void MenuManager::LoadMainMenu() {
  settle_pending_win();
  show(_MainMenu, true);
  show(_PausedScreen, false);
  fade_overlay_in_at_once();
  if (engine::Object* bike = scene().find("MotoCS(Clone)")) scene().destroy(*bike);
  time().set_scale(1.0f);
  start_named("FadeMusic", FadeMusic(true));
}

// The notice stays up for about 2 seconds, 1.5 before the ad is asked for and 0.5 after, and is
// hidden before the scene load.
engine::Sequence MenuManager::homeads() {
  if (AdsController* a = ads()) a->HideBannerAd_Admob(2);
  show(panel(Screen::ad_loading_notice), true);
  co_await engine::wait_seconds(1.5);
  if (AdsController* a = ads()) a->ShowInterstitialAd_Admob();
  co_await engine::wait_seconds(0.5);
  show(panel(Screen::ad_loading_notice), false);
  scene().load("Game");
}

// The volume moves by the frame time, so at a rate of 1 per second. Fading in from 0 with frames
// of 0.03 seconds gives 0.03, 0.06, 0.09 and 0.12, ending a little over 0.1. A volume already at
// 0.1 or more is left alone, not lowered.
engine::Sequence MenuManager::FadeMusic(bool fadeIn) {
  // One step a frame, at the end of the frame; a running fade is never
  // stopped by another one.
  if (fadeIn) {
    while (_MusicAudioSource && _MusicAudioSource->volume() < 0.1f) {
      _MusicAudioSource->set_volume(_MusicAudioSource->volume() + time().delta());
      co_await engine::end_of_frame();
    }
  } else {
    while (_MusicAudioSource && _MusicAudioSource->volume() > 0.0f) {
      _MusicAudioSource->set_volume(_MusicAudioSource->volume() - time().delta());
      co_await engine::end_of_frame();
    }
  }
  co_await engine::next_frame();
}

void MenuManager::SoundButtonOn() {
  PlayButtonSound();
  if (world().has_audio()) world().audio().set_listener_volume(1.0f);
}

// Silences the listener rather than the music source, so a fade can go on changing the source's
// own volume meanwhile.
void MenuManager::SoundButtonOff() {
  PlayButtonSound();
  if (world().has_audio()) world().audio().set_listener_volume(0.0f);
}

void MenuManager::PlayButtonSound() {
  if (_SFXSource && _ButtonClip) _SFXSource->play_one_shot(_ButtonClip);
}

void loading::on_enable() {
  time().set_scale(1.0f);
  start_sequence("Loading", Loading());
}

engine::Sequence loading::Loading() {
  // Waits in real time, so the time scale does not stretch these 4 seconds.
  co_await engine::wait_real_seconds(4.0);
  scene().load(sceneName);
}

void SceneLoad::start() { scene().load(1); }

void DontDestroyOnLoad::start() { scene().keep_across_loads(object()); }
