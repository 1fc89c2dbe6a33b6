// A replay: one ride as the inputs that make it, so that riding them again
// through the same physics gives the same ride, step for step, and so a
// replay is also the proof of its time.
//
// Everything is counted from the bike's appearance. Frame 0 is the first
// frame after the one in which the bike was made; step 0 is the first
// physics step of frame 0 (or of the first frame that has one). What a ride
// needs to be ridden again:
//   - where it starts: the level, the checkpoint resumed (if any) and the
//     level timer there, and the phase of the physics clock against the
//     frames (the part of a step owed when the bike appeared);
//   - the game seconds of every frame (the level's moving pieces and the
//     timed sequences run on them, and they decide which frame has which
//     steps);
//   - the control flags of every physics step, kept where they change;
//   - what the game did to the bike, by frame and step: the wheels released
//     at "GO", the motion held and resumed by a pause;
//   - in which frames the level timer ran, kept where it changes.
// The ride draws no random numbers (the camera shake and the sounds do, and
// they move nothing), so no seed is needed.
//
// The ghost of a ride, its bike's poses sampled while it was ridden, rides
// along: the ghost of a best ride is drawn from them without riding it again.
//
// The file format is in README.md beside this file.
#pragma once

#include "platform/math.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace replay {

/// The format's version; a file of another version is refused.
inline constexpr std::uint16_t kFormatVersion = 1;
/// The largest replay file read, bytes.
inline constexpr std::size_t kMaxFileBytes = 16u * 1024u * 1024u;
/// The longest recording, in frames (46 hours at 60 frames a second).
inline constexpr std::uint32_t kMaxFrames = 10'000'000;
/// The longest frame a recording may hold, game seconds (the frame loop's cap).
inline constexpr float kMaxFrameSeconds = 1.0f / 3.0f;

/// The control flags of one physics step, one bit each (the bike's own
/// order: accelerate, brake, lean back, lean forward, jump).
inline constexpr std::uint8_t kControlBits = 31;

/// What the game did to the bike besides its controls.
enum class Command : std::uint8_t {
  release_wheels = 1,  ///< "GO"
  hold_motion = 2,     ///< a pause began
  resume_motion = 3,   ///< the pause ended
};

/// How the recorded ride ended, and so what its time is.
enum class Ending : std::uint8_t {
  none = 0,       ///< the recording stops before the ride ended; no time
  win = 1,        ///< the win screen opened: the time is the timer's reading there
  early_win = 2,  ///< the line was crossed and the player left before the win screen: the time is the
                  ///< timer at the line plus the fixed wait to the win screen, as the game stores it
  crash = 3,      ///< the rider crashed; no time
};

/// `count` frames of `seconds` game seconds each.
struct FrameRun {
  std::uint32_t count = 0;
  float seconds = 0.0f;
  friend bool operator==(const FrameRun&, const FrameRun&) = default;
};

/// From physics step `step` on, the controls are `bits`.
struct ControlChange {
  std::uint32_t step = 0;
  std::uint8_t bits = 0;
  friend bool operator==(const ControlChange&, const ControlChange&) = default;
};

/// `command` came in frame `frame`, when `step` physics steps had been done.
struct CommandAt {
  std::uint32_t frame = 0;
  std::uint32_t step = 0;
  Command command = Command::release_wheels;
  friend bool operator==(const CommandAt&, const CommandAt&) = default;
};

/// The parts of the bike a ghost is drawn from, in this order: the frame,
/// the front fork, the front wheel, the swingarm and the rear wheel. The
/// rider moves with the frame until a crash.
inline constexpr std::size_t kGhostParts = 5;

/// Where one part was, world space.
struct Pose {
  engine::Vec3 position{0.0f};
  engine::Quat rotation = engine::identity_rotation();
};

/// The bike's parts when the level timer read `time`.
struct GhostSample {
  float time = 0.0f;
  std::array<Pose, kGhostParts> parts{};
};

struct Replay {
  // --- Where the ride starts ------------------------------------------------
  int level = 0;                ///< the level's number
  std::string level_source;     ///< the fingerprint of the level's file (its template's source())
  std::string bike_source;      ///< the bike's physics version (its template's source())
  std::string checkpoint;       ///< the checkpoint resumed; empty: the level's start
  float start_time = 0.0f;      ///< the level timer when the bike appeared, seconds
  double step_remainder = 0.0;  ///< game seconds owed to the physics clock then

  // --- The ride -----------------------------------------------------------------
  std::vector<FrameRun> frames;         ///< every frame's game seconds, in order
  std::uint32_t steps = 0;              ///< physics steps in all those frames
  std::vector<std::uint32_t> clock;     ///< frames where the level timer starts or stops running (off first)
  std::vector<CommandAt> commands;      ///< in the order they came
  std::vector<ControlChange> controls;  ///< strictly by step; the controls start as 0

  // --- What it claims ------------------------------------------------------------
  Ending ending = Ending::none;
  float time = 0.0f;  ///< the level timer the game stored for it, seconds (win, early_win)

  // --- Its ghost --------------------------------------------------------------------
  std::vector<GhostSample> ghost;  ///< by time; may be empty

  /// Frames in the recording.
  std::uint32_t frame_count() const;
};

// --- The file ------------------------------------------------------------------------

/// The bytes of `replay` in the replay format.
std::string encode(const Replay& replay);

struct DecodeResult {
  std::optional<Replay> replay;
  std::string error;  ///< why the bytes are no replay, one short phrase
  explicit operator bool() const { return replay.has_value(); }
};

/// Reads a replay from `bytes`. Anything that is not a whole, unedited
/// replay of this format version is refused with the reason: another kind of
/// file, another version, a checksum that does not match (damaged or
/// edited), or a field out of its bounds. Never reads past the bytes or
/// makes more than they could hold.
DecodeResult decode(std::string_view bytes);

// --- Reading the recording -----------------------------------------------------------

/// The game seconds of frame `frame`, walking the runs from the front (a
/// cursor keeps the walk cheap frame by frame).
class FrameCursor {
 public:
  explicit FrameCursor(const std::vector<FrameRun>& runs) : runs_(&runs) {}
  /// The seconds of the next frame; 0 past the end.
  float next();
  /// Frames handed out so far.
  std::uint32_t frame() const { return frame_; }

 private:
  const std::vector<FrameRun>* runs_;
  std::size_t run_ = 0;
  std::uint32_t used_ = 0;
  std::uint32_t frame_ = 0;
};

/// Whether the level timer ran in frame `frame`.
bool clock_runs(const Replay& replay, std::uint32_t frame);

/// The ride's time as the game's level timer read it, worked out from the
/// recording the way the timer adds up (its start, then each frame's game
/// seconds while it runs, in float), once the ride has been ridden again:
/// `line_frame` is the frame in which it crossed the finish line, if it did,
/// `win_frame` the frame in which its win screen opened, if it did within
/// the recording, and `seconds_to_win_screen` the fixed wait from the line
/// to the win screen (what an early win adds). Checks first that the timer
/// ran as a ride's does: never before the frame after "GO", and between
/// then and the end of the ride (its win screen, the line for an early win,
/// the crash) stopped only in the frames of a pause, from the frame it
/// began in to the one it ended in.
struct RideTime {
  Ending ending = Ending::none;  ///< what the ride that was ridden again came to
  float time = 0.0f;             ///< its time (win, early_win)
  std::string error;             ///< why the recorded timer cannot be a ride's; empty: it can
};
RideTime ride_time(const Replay& replay, std::optional<std::uint32_t> line_frame,
                   std::optional<std::uint32_t> win_frame, std::optional<std::uint32_t> crash_frame,
                   double seconds_to_win_screen);

/// The ghost's parts at timer `time`, between the two samples around it
/// (positions straight, rotations along the shorter arc); before the first
/// sample the first, after the last the last. Needs a ghost.
std::array<Pose, kGhostParts> ghost_at(const std::vector<GhostSample>& ghost, float time);

/// "win", "early win", "crash" or "none".
std::string_view ending_name(Ending ending);

}  // namespace replay
