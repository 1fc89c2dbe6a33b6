// How a ride ends: the finish (victory effect, unlocks, best time, the win
// screen), the crash screen, the ad break after either, and the ways on:
// next level, play again, skip level.
#include "ads/ads_controller.h"
#include "game_flow/corner_banners.h"
#include "game_flow/hud_text.h"
#include "game_flow/medals.h"
#include "game_flow/menu_manager.h"
#include "game_flow/progress.h"
#include "game_flow/ride_start.h"
#include "platform/input.h"
#include "ride/body_trigger.h"
#include "ride/camera_controller.h"

namespace {

using screens::Screen;

AdsController* ads() { return AdsController::Instance.get(); }

void show(const engine::ObjectRef& o, bool on) {
  if (o) o->set_active(on);
}

bool shown_in_hierarchy(const engine::Object* o) { return o && o->active_in_hierarchy(); }

}  // namespace

void MenuManager::FinishedSound() {
  if (_SFXSource && _WinClip) _SFXSource->play_one_shot(_WinClip);
  // The timer runs on until the win screen, which comes a fixed time after
  // the line: what it will read there is known now.
  const double to_win_screen = ride_start::seconds_to_win_screen(mode());
  if (m1 || m2 || m3) {
    const float time = _LevelTimer + static_cast<float>(to_win_screen);
    pending_win_ = PendingWin{_LevelNumber, m1, m2, m3, time, stars_for_ride(time)};
  }
  if (m1) {
    if (victoryeffects) {
      // The rider's parachute leaves the bike and drifts on from where it is.
      victoryeffects->set_parent(nullptr, true);
      victoryeffects->set_active(true);
    }
    start_named("mode1Finish", mode1Finish());
  } else if (m2) {
    show(victoryeffects1, true);
  } else if (m3) {
    show(victoryeffects2, true);
  }
}

engine::Sequence MenuManager::mode1Finish() {
  co_await engine::wait_seconds(kMode1WinScreenSeconds);
  Finished();
}

void MenuManager::settle_pending_win() {
  if (!pending_win_) return;
  const PendingWin win = *pending_win_;
  pending_win_.reset();
  // Neither sequence that would open the win screen may do it over the
  // next ride or the menus.
  stop_sequence("mode1Finish");
  if (Bike) {
    if (auto* trigger = Bike->get_component_in_children<BodyTrigger>(true)) trigger->stop_sequence("finishcall");
  }
  progress::apply_unlock_rule(store(), win.level, win.m1, win.m2, win.m3);
  skiplvlcount += 1;
  if (win.level == _LevelNumber) DeleteCheckpoint();
  if (progress::apply_best_time_rule(store(), win.level, win.time) != progress::BestTime::kept &&
      recorder_.recording() && recorder_.level() == win.level) {
    // The ride stops at the line's time plus the wait: its replay says so.
    recorder_.end(replay::Ending::early_win, win.time);
    keep_best_ride();
  }
  medals::apply_stars_rule(store(), win.level, win.stars);
}

int MenuManager::stars_for_ride(float seconds) const {
  std::optional<medals::Targets> targets;
  if (const engine::Object* level = scene().find_with_tag("Level")) {
    if (const auto* medals = level->get_component<LevelMedals>()) targets = medals->targets;
  }
  return medals::stars_for(seconds, targets);
}

void MenuManager::award_stars(int level, int stars) {
  medals::apply_stars_rule(store(), level, stars);
  for (std::size_t i = 0; i < _WinStars.size(); ++i) show(_WinStars[i], static_cast<int>(i) < stars);
}

void MenuManager::Finished() {
  pending_win_.reset();
  progress::apply_unlock_rule(store(), _LevelNumber, m1, m2, m3);
  show(_GameScreen1, false);
  show(_GameScreen2, false);
  if (engine::Object* notice = panel(Screen::ad_loading_notice)) notice->set_active(true);
  show(_WinScreen, true);
  start_named("AdLoading", AdLoading());
  skiplvlcount += 1;
  DeleteCheckpoint();
  const progress::BestTime best = progress::apply_best_time_rule(store(), _LevelNumber, _LevelTimer);
  show(_NewBest, best == progress::BestTime::beaten);
  award_stars(_LevelNumber, stars_for_ride(_LevelTimer));
  recorder_.end(replay::Ending::win, _LevelTimer);
  last_ride_ = recorder_.complete() ? recorder_.replay() : nullptr;
  if (best != progress::BestTime::kept) keep_best_ride();
  if (_WinLabel) _WinLabel->text = format_win_time(_TimeLabel ? _TimeLabel->text : std::string());
  if (engine::Object* camera = scene().find("PlayerCamera")) {
    if (auto* follow = camera->get_component<CameraController>()) follow->set_enabled(true);
  }
}

void MenuManager::FinishCall() { Finished(); }

void MenuManager::Crashed() {
  if ((_PausedScreen && _PausedScreen->active_self()) || _Crashed) return;
  recorder_.end(replay::Ending::crash, _LevelTimer);
  if (engine::Object* notice = panel(Screen::ad_loading_notice)) notice->set_active(true);
  _Crashed = true;
  start_named("AdLoading", AdLoading());
  start_named("CrashedCoroutine", CrashedCoroutine());
}

engine::Sequence MenuManager::CrashedCoroutine() {
  _DeathCount += 1;
  show(_CrashedSubScreen, false);
  show(_GameScreen1, false);
  show(_GameScreen2, false);
  if (_SFXSource && _CrashedClip) _SFXSource->play_one_shot(_CrashedClip);
  show(_CrashedScreen, true);
  failcount += 1;
  show(_CrashedSubScreen, true);
  if (failcount == 2) {
    // Every second crash of the run offers the way back to the checkpoint.
    if (Checkpoint) Checkpoint->set_interactable(true);
    failcount = 0;
  }
  if (skiplvlcount == 2) skiplvlcount = 0;
  while (!shown_in_hierarchy(_SkipLevel.get()) && !input().any_key_held() && !input().any_pointer_held()) {
    co_await engine::next_frame();
  }
}

engine::Sequence MenuManager::AdLoading() {
  co_await engine::wait_seconds(0.5);
  auto notice = [this](bool on) {
    if (engine::Object* n = panel(Screen::ad_loading_notice)) n->set_active(on);
  };
  auto interstitial = [] {
    if (AdsController* a = ads()) a->ShowInterstitialAd_Admob();
  };

  if (shown_in_hierarchy(panel(Screen::exit_confirmation))) {
    co_await engine::wait_seconds(1.0);
    interstitial();
    notice(false);
    if (AdsController* a = ads()) a->ShowBannerAd_Admob(2);
  }
  if (shown_in_hierarchy(panel(Screen::mode_select))) notice(false);
  for (Screen level_select : {Screen::level_select1, Screen::level_select2, Screen::level_select3}) {
    if (!shown_in_hierarchy(panel(level_select))) continue;
    notice(true);
    co_await engine::wait_seconds(1.5);
    interstitial();
    notice(false);
  }
  if (shown_in_hierarchy(panel(Screen::crashed))) {
    co_await engine::wait_seconds(1.5);
    interstitial();
    notice(false);
    corner_banners::show(true);
    co_return;
  }
  if (shown_in_hierarchy(_PausedScreen.get()) || shown_in_hierarchy(_WinScreen.get())) {
    co_await engine::wait_seconds(1.0);
    interstitial();
    notice(false);
    corner_banners::show(true);
  }
}

void MenuManager::LoadNextLevel(bool /*finished*/) {
  DeleteCheckpoint();
  show(_CrashedScreen, false);
  show(_WinScreen, false);
  progress::apply_unlock_rule(store(), _LevelNumber, m1, m2, m3);
  _LevelNumber += 1;
  if (_LevelNumber <= _NumberLevels) {
    // The number is already the new one, so the loader keeps the new
    // level's checkpoint, if it has one.
    start_named("LoadLevelCoroutine", LoadLevelCoroutine(_LevelNumber));
  } else {
    fade_overlay_in_at_once();
    LoadLevelSelect();
  }
}

void MenuManager::LoadNextLevel() { LoadNextLevel(true); }

void MenuManager::LoadNextLevelButtonPress() {
  corner_banners::show(false);
  if (_LevelNumber == modes::last_level(modes::Mode::one) || _LevelNumber == modes::last_level(modes::Mode::two)) {
    // The last level of mode 1 or 2: back to the mode select.
    fade_overlay_in_at_once();
    LoadLevelSelect();
  } else {
    LoadNextLevel(true);
  }
}

void MenuManager::PlayAgain() { start_named("LoadLevelCoroutine", LoadLevelCoroutine(_LevelNumber)); }

void MenuManager::SkipLevel() {
  LoadNextLevel(true);
  show(skiplevelbutton, false);
}
