// MenuManager: the one game manager of the "Game" scene. It owns every
// screen (main menu, mode select, the three level selects, load screen, the
// two ride screens, pause, win, crash), the current mode and level, the level
// timer, the bike spawned for a ride, the scenery's look, the music and the
// button sounds. Everything else reaches it through Instance.
//
// The scene sets the fields marked "scene"; the rest is run-time state. The
// static fields (the mode flags and the crash counters) survive a reload of
// the Game scene. The operations are grouped by what they do for the game:
// the ride controls and HUD, checkpoints, saved progress, level loading, the
// ride's outcomes, level select, and the menus with their music.
#pragma once

#include "game_flow/game_modes.h"
#include "game_flow/replay_stage.h"
#include "game_flow/ride_recorder.h"
#include "game_flow/screens.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/signal.h"
#include "platform/ui.h"
#include "ride/control_input.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Motorcycle_Controller;

class MenuManager : public engine::Component {
 public:
  enum class GameType { Moto = 0, ATV = 1 };

  // --- Fields, in declaration order -------------------------------------------
  static inline engine::Ref<MenuManager> Instance;  ///< the live manager; set at creation
  engine::ObjectTemplate _LevelButtonPrefab;        ///< scene: one level-select button
  engine::ObjectRef _LevelButtonsContainer;         ///< scene: level buttons of mode 1
  engine::ObjectRef _LevelButtonsContainer1;        ///< scene: level buttons of mode 2
  engine::ObjectRef _LevelButtonsContainer2;        ///< scene: level buttons of mode 3
  engine::ObjectRef _MainMenu;                      ///< scene: canvas child 2
  engine::ObjectRef _ModeSelect;                    ///< scene: canvas child 5
  engine::ObjectRef _LevelSelect;                   ///< scene: canvas child 6
  engine::ObjectRef _LevelSelect1;                  ///< scene: canvas child 7
  engine::ObjectRef _LevelSelect2;                  ///< scene: canvas child 8
  engine::ObjectRef _LoadScreen;                    ///< scene: load screen with the count-down
  engine::ObjectRef _PausedScreen;                  ///< scene: while shown a crash is not handled
  engine::ObjectRef _WinScreen;                     ///< scene
  engine::ObjectRef _CrashedScreen;                 ///< scene: canvas child 14
  engine::ObjectRef _GameScreen1;                   ///< scene: shown from "1"; has a canvas group
  engine::ObjectRef _GameScreen2;                   ///< scene: shown from "GO"; the timer runs while shown
  engine::ObjectRef _CrashedSubScreen;              ///< scene: inner panel of the crash screen
  engine::ObjectRef _SkipLevel;                     ///< scene: read by the crash sequence
  engine::ObjectRef _LoadingImage;                  ///< scene: shown while a level is built
  int _LevelNumber = 0;                             ///< current (or last) level, global numbering
  int _LevelMax = 0;                                ///< declared; unused
  int _NumberLevels = 3;                            ///< highest level number; the scene sets 40
  engine::ObjectTemplate _MotorCyclePrefab;         ///< the bike the loader spawns; from _MotoPrefab
  engine::ObjectTemplate _MotoPrefab;               ///< scene: the bike template
  bool _Crashed = false;                            ///< a crash of this ride is being handled
  bool _IsOnGround = true;                          ///< mirror of the bike's on-ground state
  float _LevelTimer = 0.0f;                         ///< seconds of this ride
  engine::Ref<engine::UiText> _TitleText;           ///< scene: declared; unused
  engine::Ref<engine::UiText> _SubTitleText;        ///< scene: declared; unused
  engine::Ref<engine::UiText> _TimeLabel;           ///< scene: minutes, seconds, hundredths
  engine::Ref<engine::UiText> _DistanceLabel;       ///< scene: "Distance To Finish: "
  engine::Ref<engine::UiText> _LevelLabel;          ///< scene: "Level " and the number
  engine::Ref<engine::UiText> _WinLabel;            ///< scene: the time on the win screen
  engine::ObjectRef _NewBest;                    ///< scene: on the win screen, shown when the ride beat the best time
  engine::Ref<engine::UiText> _SoundLabel;       ///< scene: declared; unused
  engine::Ref<engine::UiText> _CrashedLabel;     ///< scene: declared; unused
  engine::Ref<engine::UiText> _TapToStartLabel;  ///< scene: declared; unused
  engine::Ref<engine::UiText> _PauseInfoLabel;   ///< scene: declared; unused
  engine::Ref<engine::UiImage> _Overlay;         ///< scene: full-screen fade over the 3D scene
  engine::Ref<engine::UiText> _LoadingLabel;     ///< scene: "LOADING", "3", "2", "1", "GO"
  engine::ObjectRef _ScrollRect;                 ///< scene: declared; unused
  float _RestartTimer = -1.0f;                   ///< hold time of the restart button; < 0: none
  engine::Ref<engine::AudioSource> _SFXSource;   ///< scene: every sound effect, as one-shots
  engine::Ref<engine::AudioSource> _MusicAudioSource;  ///< scene: the music; only its volume changes
  engine::ClipRef _CountDownClip;                      ///< scene: played at "GO"
  engine::ClipRef _CrashedClip;                        ///< scene: played when the crash screen opens
  engine::ClipRef _WinClip;                            ///< scene: played at the finish line
  engine::ClipRef _ButtonClip;                         ///< scene: the click, and the count-down tick
  int _DeathCount = 0;                                 ///< crashes since the checkpoint was cleared
  int _DeathCountMax = 5;                              ///< declared; unused
  engine::ObjectRef _FinishTransform;                  ///< the level's "Finish" object
  engine::ObjectRef _PlayerTransform;                  ///< the bike's frame
  GameType _GameType = GameType::Moto;                 ///< declared; unused
  engine::ObjectRef Bike;                              ///< the spawned "MotoCS(Clone)"
  engine::ObjectRef bikebody;                          ///< "MotoCS(Clone)/body"; pause freezes its body
  engine::ObjectRef victoryeffects;                    ///< "MotoCS(Clone)/body/ParachuteMan"
  engine::ObjectRef victoryeffects1;                   ///< scene: mode-2 victory effect
  engine::ObjectRef victoryeffects2;                   ///< scene: mode-3 victory effect
  engine::ObjectRef UICanvas;                          ///< scene: declared; unused
  engine::ObjectRef Env;                               ///< scene: mode-2 scenery
  engine::ObjectRef Envwater;                          ///< scene: mode-3 water scenery
  static inline bool m1 = false;                       ///< mode 1 selected
  static inline bool m2 = false;                       ///< mode 2 selected
  static inline bool m3 = false;                       ///< mode 3 selected
  engine::ObjectRef canvas;                            ///< scene: the UI canvas, children by index
  engine::ObjectRef skiplevelbutton;                   ///< scene: hidden by SkipLevel
  engine::Ref<engine::UiButton> Checkpoint;            ///< scene: resume-from-checkpoint button
  int RandomChangeSky = 0;                             ///< sky of the last mode-1 level, 0 to 5
  int RandomChangeEnv = 0;                             ///< scenery set of the last mode-2 level, 0 to 2
  std::vector<engine::TextureRef> Envtex;              ///< scene: 18 scenery textures, three sets of six
  std::vector<engine::TextureRef> M2Ramptex;           ///< scene: 3 ramp textures
  std::vector<engine::MaterialRef> sky;                ///< scene: 6 sky materials
  std::vector<engine::MaterialRef> M2Rampmaterial;     ///< scene: 3 ramp materials of mode 2
  std::vector<engine::MaterialRef> EnvMaterial;        ///< scene: 6 scenery materials of mode 2
  static inline int failcount = 0;                     ///< crashes towards the checkpoint button
  static inline int skiplvlcount = 0;                  ///< raised by each win
  /// scene: the win screen's lit stars, first to third; Finished shows as
  /// many as the ride earned (medals.h) and hides the rest.
  std::vector<engine::ObjectRef> _WinStars;
  engine::ObjectRef _ReplayScreen;               ///< scene: shown while a replay is watched
  engine::Ref<engine::UiText> _ReplayTimeLabel;  ///< scene: the watched ride's timer
  engine::Ref<engine::UiText> _GhostLabel;       ///< scene: the settings' ghost switch

  /// Raised when a watched replay is over (its end, or BACK).
  engine::Signal<> on_watch_ended;

  // --- Engine hooks ---------------------------------------------------------------
  void awake() override;
  void start() override;
  void update() override;

  // --- Ride controls and HUD ---------------------------------------------------
  void AccelerateStart();
  void AccelerateStop();
  void BrakeStart();
  void BrakeStop();
  void LeftStart();
  void LeftStop();
  void RightStart();
  void RightStop();
  void JumpStart();
  void JumpStop();
  void OnGround();
  void OffGround();
  void PausePressed();
  void Restart();
  void RestartCourse();
  void RestartButtonStart();
  void RestartButtonEnd();

  // --- Checkpoints ----------------------------------------------------------------
  void DeleteCheckpoint();

  // --- Level loading ---------------------------------------------------------------
  /// What the alert panel tells the player when a level's file is missing
  /// or refused (the log names the file and the field).
  static constexpr std::string_view kLevelNotLoaded = "This level could not be loaded.";
  void LoadLevel(int levelNumber);
  engine::Sequence LoadLevelCoroutine(int levelNumber);

  // --- Ride outcomes ------------------------------------------------------------------
  /// Mode 1: seconds of game time from the finish line to the win screen.
  static constexpr double kMode1WinScreenSeconds = 4.5;
  void FinishedSound();
  engine::Sequence mode1Finish();
  void Finished();
  void FinishCall();
  void Crashed();
  engine::Sequence CrashedCoroutine();
  engine::Sequence AdLoading();
  void LoadNextLevel(bool finished);
  void LoadNextLevel();
  void LoadNextLevelButtonPress();
  void PlayAgain();
  void SkipLevel();

  // --- Replays ------------------------------------------------------------------------
  /// WATCH on the win screen: the ride just finished, ridden again with the
  /// ride camera; the win screen comes back at its end.
  void WatchReplay();
  /// Plays `ride` the same way, from wherever the game is (a replay file
  /// given to the game); on_watch_ended follows its end.
  void WatchReplay(std::shared_ptr<const replay::Replay> ride);
  /// BACK while watching: the watch ends at once.
  void EndWatch();
  /// The settings' ghost switch: the best ride's ghost on or off.
  void GhostButton();
  /// The ride last finished with a win screen, recorded; null before one.
  std::shared_ptr<const replay::Replay> last_ride() const { return last_ride_; }
  /// The recording of the current (or last) ride so far.
  const RideRecorder& recorder() const { return recorder_; }
  /// What came of the last watched replay, once it has ended.
  const std::optional<ReplayStage::Result>& watched() const { return watched_; }
  /// Whether a replay is being watched.
  bool watching() const { return static_cast<bool>(watch_stage_); }

  // --- Level select --------------------------------------------------------------------
  void LoadLevelSelect();
  void LoadLevelSelect1();
  void LoadLevelSelect2();
  engine::Sequence LoadLevelSelectCoroutine();
  engine::Sequence PopulateLevelButtons();
  engine::Sequence PopulateLevelButtons1();
  engine::Sequence PopulateLevelButtons2();

  // --- Menus, music and navigation -------------------------------------------------------
  void ButtonFunction(const std::string& ButtonName);
  void Mode1();
  void Mode2();
  void Mode3();
  /// Starts level `levelNumber` straight from the main menu (the game's
  /// `--level N`): selects the level's mode, hides the main menu, shows the
  /// mode's scenery as the mode buttons do, and starts the level loader.
  void StartLevel(int levelNumber);
  void LoadMainMenu();
  engine::Sequence homeads();
  engine::Sequence FadeMusic(bool fadeIn);
  void SoundButtonOn();
  void SoundButtonOff();
  void PlayButtonSound();

  // --- Helpers shared by the parts ----------------------------------------------------------
  /// The mode the flags select (mode 1 first, should several be set); none
  /// before the first choice.
  static modes::Mode mode();
  /// Sets the flag of `mode` and clears the other two (all three for none).
  static void select_mode(modes::Mode mode);
  /// The canvas's child for `screen` (the screens the operations address by
  /// position); null without a canvas.
  engine::Object* panel(screens::Screen screen) const;
  /// Starts the named sequence on this manager (a thin wrapper that keeps the
  /// game's sequence names in one place).
  void start_named(std::string_view name, engine::Sequence sequence);

 private:
  /// A finish line crossed whose win screen has not come up yet.
  struct PendingWin {
    int level = 0;
    bool m1 = false, m2 = false, m3 = false;
    float time = 0.0f;  ///< what the timer will read on the win screen, seconds
    int stars = 0;      ///< what that time earns (medals.h)
  };
  /// A restart, a level load or the way home while a win screen is still to
  /// come: the win screen is called off, and what the line earned is stored
  /// as Finished stores it (the unlock, the best time, no checkpoint left).
  void settle_pending_win();

  /// The stars a ride of `seconds` earns on the level in the scene, against
  /// its medal targets.
  int stars_for_ride(float seconds) const;
  /// The stars rule for `level` with `stars`, and the win screen's stars.
  void award_stars(int level, int stars);

  /// Connects the signals of a freshly spawned bike and of its level's
  /// checkpoints to this manager, and tells the rider's trigger the mode.
  void connect_ride(engine::Object& level, engine::Object& bike);
  /// Stores checkpoint `name` and the level timer for the current level.
  void save_checkpoint(const std::string& name);
  engine::Sequence populate(engine::ObjectRef container, int first, int last);
  void fade_overlay_in_at_once();
  void pick_scenery();
  void return_to_level_select();

  /// Begins recording the ride of `bike`, just spawned from `level`.
  void start_recording(Motorcycle_Controller& bike, const engine::ObjectTemplate& level, const std::string& checkpoint);
  /// Shows the ghost of the level's best ride beside `bike`, if one is kept,
  /// fits the level and the player wants it.
  void show_ghost(engine::Object& level_object, const engine::ObjectTemplate& level, Motorcycle_Controller& bike);
  /// Keeps the ride just recorded as the level's best, once its recording is
  /// complete.
  void keep_best_ride();
  void watch(std::shared_ptr<const replay::Replay> ride, bool from_win);
  engine::Sequence watch_ending();
  void show_ghost_setting();

  ride::ControlInput controls_;  // the keys and gamepad, read once a frame
  std::optional<PendingWin> pending_win_;
  RideRecorder recorder_;
  bool keep_when_complete_ = false;
  std::shared_ptr<const replay::Replay> last_ride_;
  engine::ObjectRef watch_stage_;
  bool watch_from_win_ = false;
  std::optional<ReplayStage::Result> watched_;
};
