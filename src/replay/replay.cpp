/*
 * Turns a recorded ride into a compact byte string and back, and works out from a recording what
 * its timer and its ghost show. encode writes through Writer, and decode reads the same fields in
 * the same order through Reader, so the two must change together, along with kFormatVersion.
 * Frame, step and time lists are stored as differences from the entry before and so must ascend.
 * decode hands out a Replay only once its checks have passed; clock_runs, ride_time and ghost_at
 * rely on the order those checks establish.
 */
#include "replay/replay.h"

#include "platform/digest.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace replay {

namespace {

constexpr std::string_view kMagic = "MRREPLAY";
// The size of the u64 that encode appends last; decode cuts it off the end to get the part the
// checksum covers.
constexpr std::size_t kChecksumBytes = 8;
constexpr std::size_t kMaxSourceBytes = 64;
constexpr std::size_t kMaxCheckpointBytes = 128;
constexpr int kMaxLevel = 9999;
constexpr float kMaxTimerSeconds = 1e7f;
// Ghost samples are kept to a tenth of a millisecond, a millimetre (1/1024
// m) and 1/8192 of a quaternion's unit: far below what a glance sees, and
// the deltas between samples then take a byte or two each. The parts other
// than the frame are kept where they are from the frame, which changes
// little from sample to sample.
constexpr double kGhostTimeUnits = 10000.0;
constexpr double kGhostPositionUnits = 1024.0;
constexpr double kGhostRotationUnits = 8192.0;
constexpr double kGhostMaxMetres = 1e6;

// --- Writing ----------------------------------------------------------------

class Writer {
 public:
  void bytes(std::string_view b) { out_.append(b); }
  void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
  // Low byte first, made with shifts, so the file does not depend on the machine's byte order:
  // 0x0102 goes out as 02 01.
  void u16(std::uint16_t v) {
    u8(static_cast<std::uint8_t>(v & 0xff));
    u8(static_cast<std::uint8_t>(v >> 8));
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void f32(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  void f64(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
  // Seven bits a byte, lowest group first, with the top bit set while more follow: 300 goes out as
  // AC 02. Values below 128 take a single byte, so small differences stay short.
  void varint(std::uint64_t v) {
    while (v >= 0x80) {
      u8(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    u8(static_cast<std::uint8_t>(v));
  }
  void signed_varint(std::int64_t v) {
    // Zigzag: small magnitudes of either sign take few bytes.
    varint((static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
  }
  void text(std::string_view s) {
    varint(s.size());
    bytes(s);
  }
  std::string& out() { return out_; }

 private:
  std::string out_;
};

// --- Reading ------------------------------------------------------------------

// Reads from a byte range and never past it; the first failure sticks, so
// a caller checks once at the end of a part.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  std::size_t left() const { return in_.size() - at_; }
  // Keeps the first reason only, since later failures are often just consequences of it.
  void fail(std::string why) {
    if (error_.empty()) error_ = std::move(why);
  }

  std::uint8_t u8() {
    if (left() < 1) return fail_short<std::uint8_t>();
    return static_cast<std::uint8_t>(in_[at_++]);
  }
  std::uint16_t u16() {
    const std::uint16_t lo = u8();
    return static_cast<std::uint16_t>(lo | (u8() << 8));
  }
  std::uint64_t u64() {
    if (left() < 8) return fail_short<std::uint64_t>();
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(in_[at_++])) << (8 * i);
    return v;
  }
  float f32() {
    if (left() < 4) return fail_short<float>();
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(in_[at_++])) << (8 * i);
    return std::bit_cast<float>(v);
  }
  double f64() { return std::bit_cast<double>(u64()); }
  // Accepts at most ten bytes, with shifts 0 to 63, so a run of bytes with the top bit set cannot
  // loop on or shift by 64 or more.
  std::uint64_t varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (left() < 1) return fail_short<std::uint64_t>();
      const auto b = static_cast<std::uint8_t>(in_[at_++]);
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) return v;
    }
    fail("a number runs on too long");
    return 0;
  }
  // Undoes the zigzag: the low bit is the sign and the rest the magnitude, so 6 gives 3, and 5
  // gives 2 ^ -1 = -3.
  std::int64_t signed_varint() {
    const std::uint64_t z = varint();
    return static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1);
  }
  /// A varint of at most `max`, named `what` in the error.
  std::uint64_t bounded(std::uint64_t max, const char* what) {
    const std::uint64_t v = varint();
    if (v > max) fail(std::string(what) + " out of bounds");
    // Zero after any failure, this one or an earlier one, so callers can add or cast the result
    // before they look at failed().
    return failed() ? 0 : v;
  }
  /// A count of items of at least `item_bytes` each: never more than the
  /// bytes left could hold.
  std::size_t count(std::size_t item_bytes, const char* what) {
    // With 100 bytes left and items of at least 5 bytes, a count above 20 is refused before a loop
    // starts on it.
    return static_cast<std::size_t>(bounded(left() / item_bytes, what));
  }
  std::string text(std::size_t max, const char* what) {
    // Limiting the length to the bytes left as well as to max keeps the substr and the advance of
    // at_ inside the input.
    const std::size_t n = static_cast<std::size_t>(bounded(std::min(max, left()), what));
    if (failed()) return {};
    std::string s(in_.substr(at_, n));
    at_ += n;
    for (const char c : s) {
      // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would
      // otherwise compare as negative and be refused.
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) fail(std::string(what) + " holds a control character");
    }
    return s;
  }

 private:
  template <class T>
  T fail_short() {
    fail("the file ends too soon");
    return T{};
  }
  std::string_view in_;
  std::size_t at_ = 0;
  std::string error_;
};

bool finite_between(float v, float low, float high) { return std::isfinite(v) && v >= low && v <= high; }

// Clamps before scaling, so the rounded value stays within limit * units, the same range decode
// accepts. With 1024 units, 1.5 becomes 1536.
std::int64_t quantize(double value, double units, double limit) {
  return static_cast<std::int64_t>(std::llround(std::clamp(value, -limit, limit) * units));
}

}  // namespace

std::uint32_t Replay::frame_count() const {
  // Summed in 64 bits and capped at the end, so a Replay built in memory with huge runs gives the
  // largest 32-bit number instead of wrapping.
  std::uint64_t n = 0;
  for (const FrameRun& r : frames) n += r.count;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

std::string encode(const Replay& r) {
  Writer w;
  w.bytes(kMagic);
  w.u16(kFormatVersion);
  // A negative level would become a huge unsigned number; it is written as 0 instead, which decode
  // refuses as below 1.
  w.varint(static_cast<std::uint64_t>(std::max(r.level, 0)));
  w.text(r.level_source);
  w.text(r.bike_source);
  w.text(r.checkpoint);
  w.f32(r.start_time);
  w.f64(r.step_remainder);
  w.u8(static_cast<std::uint8_t>(r.ending));
  w.f32(r.time);
  w.varint(r.steps);

  w.varint(r.frames.size());
  for (const FrameRun& run : r.frames) {
    w.varint(run.count);
    w.f32(run.seconds);
  }
  w.varint(r.clock.size());
  std::uint32_t last = 0;
  for (const std::uint32_t frame : r.clock) {
    // Frames 120 and 300 are stored as 120 and 180. The subtraction is unsigned, so a list that
    // steps back by one would wrap to 4294967295, which decode refuses.
    w.varint(frame - last);
    last = frame;
  }
  w.varint(r.commands.size());
  std::uint32_t last_frame = 0, last_step = 0;
  for (const CommandAt& c : r.commands) {
    w.varint(c.frame - last_frame);
    w.varint(c.step - last_step);
    w.u8(static_cast<std::uint8_t>(c.command));
    last_frame = c.frame;
    last_step = c.step;
  }
  w.varint(r.controls.size());
  // The controls are counted from step 0 again, not from the last command's step; decode resets
  // its own sum at the same place.
  last_step = 0;
  for (const ControlChange& c : r.controls) {
    w.varint(c.step - last_step);
    w.u8(c.bits);
    last_step = c.step;
  }

  w.varint(r.ghost.size());
  std::int64_t last_time = 0;
  // The last quantized numbers of each part, starting at zero, so the first sample is stored in
  // full as its difference from zero.
  std::array<std::array<std::int64_t, 7>, kGhostParts> last_part{};
  for (const GhostSample& s : r.ghost) {
    const std::int64_t t = quantize(s.time, kGhostTimeUnits, kMaxTimerSeconds);
    // A sample earlier than the one before is stored with the same time: after 1.0 s, a sample at
    // 0.9 s writes 0 and last_time stays at 10000. The stored times therefore never go back.
    w.varint(static_cast<std::uint64_t>(std::max<std::int64_t>(t - last_time, 0)));
    last_time = std::max(t, last_time);
    for (std::size_t p = 0; p < kGhostParts; ++p) {
      // Normalizing brings each component within -1 to 1, the limit quantize is given for
      // rotations below.
      engine::Quat q = glm::normalize(s.parts[p].rotation);
      if (q.w < 0.0f) q = -q;  // the same turn; one sign keeps the deltas small
      // The offset is along world axes, not turned into the frame's own; decode just adds the
      // frame's position back.
      const engine::Vec3 at = p == 0 ? s.parts[0].position : s.parts[p].position - s.parts[0].position;
      const std::array<std::int64_t, 7> now = {
          quantize(at.x, kGhostPositionUnits, kGhostMaxMetres),
          quantize(at.y, kGhostPositionUnits, kGhostMaxMetres),
          quantize(at.z, kGhostPositionUnits, kGhostMaxMetres),
          quantize(q.x, kGhostRotationUnits, 1.0),
          quantize(q.y, kGhostRotationUnits, 1.0),
          quantize(q.z, kGhostRotationUnits, 1.0),
          quantize(q.w, kGhostRotationUnits, 1.0),
      };
      // The differences are taken between rounded values, the very ones decode sums up, so
      // rounding errors do not build up along the ghost.
      for (std::size_t i = 0; i < now.size(); ++i) w.signed_varint(now[i] - last_part[p][i]);
      last_part[p] = now;
    }
  }
  // Must come last: it covers everything written so far, the magic and the version included.
  w.u64(engine::fingerprint(w.out()));
  // out() returns a reference, so without the move the whole buffer would be copied.
  return std::move(w.out());
}

DecodeResult decode(std::string_view bytes) {
  DecodeResult result;
  if (bytes.size() < kMagic.size() || bytes.substr(0, kMagic.size()) != kMagic) {
    result.error = "not a replay file";
    return result;
  }
  if (bytes.size() > kMaxFileBytes) {
    result.error = "larger than a replay may be";
    return result;
  }
  Reader head(bytes.substr(kMagic.size()));
  const std::uint16_t version = head.u16();
  if (head.failed()) {
    result.error = "the file ends too soon";
    return result;
  }
  // Checked ahead of the length and the checksum, so a file of another version is reported as that
  // and not as damaged.
  if (version != kFormatVersion) {
    result.error =
        "format version " + std::to_string(version) + ", this game reads version " + std::to_string(kFormatVersion);
    return result;
  }
  // At least 18 bytes: 8 of magic, 2 of version and 8 of checksum. This keeps the subtraction
  // below from wrapping and the later substr offsets in range.
  if (bytes.size() < kMagic.size() + 2 + kChecksumBytes) {
    result.error = "the file ends too soon";
    return result;
  }
  const std::string_view body = bytes.substr(0, bytes.size() - kChecksumBytes);
  Reader tail(bytes.substr(body.size()));
  if (tail.u64() != engine::fingerprint(body)) {
    result.error = "its checksum does not match: the file is damaged or was edited";
    return result;
  }

  // Starts after the magic and version and ends before the checksum, so no field can read into the
  // checksum's bytes.
  Reader in(body.substr(kMagic.size() + 2));
  Replay r;
  r.level = static_cast<int>(in.bounded(kMaxLevel, "the level number"));
  if (!in.failed() && r.level < 1) in.fail("the level number out of bounds");
  r.level_source = in.text(kMaxSourceBytes, "the level's fingerprint");
  r.bike_source = in.text(kMaxSourceBytes, "the bike's version");
  r.checkpoint = in.text(kMaxCheckpointBytes, "the checkpoint's name");
  r.start_time = in.f32();
  if (!in.failed() && !finite_between(r.start_time, 0.0f, kMaxTimerSeconds)) in.fail("the start time out of bounds");
  r.step_remainder = in.f64();
  // The comparisons are written as what must hold and then negated, so a value that is not a
  // number fails too.
  if (!in.failed() && !(std::isfinite(r.step_remainder) && r.step_remainder >= 0.0 && r.step_remainder < 1.0)) {
    in.fail("the physics clock's phase out of bounds");
  }
  const std::uint8_t ending = in.u8();
  // The codes run from 0 to crash without a gap, so one comparison is enough; a new ending must
  // become the upper bound here.
  if (!in.failed() && ending > static_cast<std::uint8_t>(Ending::crash)) in.fail("the ending out of bounds");
  r.ending = static_cast<Ending>(ending);
  r.time = in.f32();
  if (!in.failed() && !finite_between(r.time, 0.0f, kMaxTimerSeconds)) in.fail("the claimed time out of bounds");
  // A frame has at most 16 steps (the frame loop's cap).
  r.steps = static_cast<std::uint32_t>(in.bounded(std::uint64_t{kMaxFrames} * 16, "the number of steps"));

  // Frames: runs of at least one frame each, together at most kMaxFrames.
  const std::size_t runs = in.count(5, "the number of frame runs");
  // In 64 bits, and checked after each run, so the sum stops soon after passing kMaxFrames and
  // cannot overflow.
  std::uint64_t frames = 0;
  for (std::size_t i = 0; i < runs && !in.failed(); ++i) {
    FrameRun run;
    run.count = static_cast<std::uint32_t>(in.bounded(kMaxFrames, "a frame run"));
    run.seconds = in.f32();
    if (in.failed()) break;
    // fail does not leave the loop by itself: the bad run is still pushed, then the loop condition
    // ends the loop and the whole replay is dropped.
    if (run.count == 0) in.fail("an empty frame run");
    if (!finite_between(run.seconds, 0.0f, kMaxFrameSeconds)) in.fail("a frame's seconds out of bounds");
    frames += run.count;
    if (frames > kMaxFrames) in.fail("more frames than a recording may hold");
    r.frames.push_back(run);
  }
  if (!in.failed() && r.steps > frames * 16) in.fail("more steps than its frames hold");

  // The timer's changes: strictly increasing frames within the recording.
  const std::size_t toggles = in.count(1, "the number of timer changes");
  std::uint64_t at = 0;
  for (std::size_t i = 0; i < toggles && !in.failed(); ++i) {
    const std::uint64_t delta = in.bounded(kMaxFrames, "a timer change");
    // The first difference counts from frame 0, so 0 is a valid first change; for later ones it
    // would mean the same frame twice.
    if (i > 0 && delta == 0) in.fail("two timer changes in one frame");
    at += delta;
    if (at >= frames) in.fail("a timer change after the last frame");
    r.clock.push_back(static_cast<std::uint32_t>(at));
  }

  const std::size_t commands = in.count(3, "the number of commands");
  std::uint64_t frame = 0, step = 0;
  for (std::size_t i = 0; i < commands && !in.failed(); ++i) {
    // Differences of 0 are allowed here, since several commands may share a frame and a step.
    frame += in.bounded(kMaxFrames, "a command's frame");
    step += in.bounded(r.steps, "a command's step");
    const std::uint8_t code = in.u8();
    if (in.failed()) break;
    if (frame >= frames) in.fail("a command after the last frame");
    // A step equal to r.steps is accepted: the command came once the last step was done. A control
    // change needs a step to act on, so below the limit is one lower.
    if (step > r.steps) in.fail("a command after the last step");
    if (code < 1 || code > 3) in.fail("an unknown command");
    r.commands.push_back(
        {static_cast<std::uint32_t>(frame), static_cast<std::uint32_t>(step), static_cast<Command>(code)});
  }

  const std::size_t changes = in.count(2, "the number of control changes");
  step = 0;
  for (std::size_t i = 0; i < changes && !in.failed(); ++i) {
    const std::uint64_t delta = in.bounded(r.steps, "a control change's step");
    if (i > 0 && delta == 0) in.fail("two control changes in one step");
    step += delta;
    const std::uint8_t bits = in.u8();
    if (in.failed()) break;
    if (step >= r.steps) in.fail("a control change after the last step");
    if (bits > kControlBits) in.fail("unknown control bits");
    r.controls.push_back({static_cast<std::uint32_t>(step), bits});
  }

  // The ghost: one sample takes at least a byte per number.
  const std::size_t samples = in.count(1 + 7 * kGhostParts, "the number of ghost samples");
  std::int64_t time_q = 0;
  std::array<std::array<std::int64_t, 7>, kGhostParts> part_q{};
  // 1,024,000,000 units for positions, against 8192 for rotations. A single difference may be
  // twice the limit, from one end of the range to the other.
  const auto position_limit = static_cast<std::int64_t>(kGhostMaxMetres * kGhostPositionUnits);
  const auto rotation_limit = static_cast<std::int64_t>(kGhostRotationUnits);
  for (std::size_t i = 0; i < samples && !in.failed(); ++i) {
    GhostSample s;
    time_q += static_cast<std::int64_t>(
        in.bounded(static_cast<std::uint64_t>(kMaxTimerSeconds * kGhostTimeUnits), "a ghost sample's time"));
    // The sum is checked as well as each difference, since many allowed differences could add up
    // past the limit.
    if (time_q > static_cast<std::int64_t>(kMaxTimerSeconds * kGhostTimeUnits)) in.fail("a ghost sample's time");
    s.time = static_cast<float>(static_cast<double>(time_q) / kGhostTimeUnits);
    for (std::size_t p = 0; p < kGhostParts && !in.failed(); ++p) {
      for (std::size_t k = 0; k < 7; ++k) {
        const std::int64_t delta = in.signed_varint();
        const std::int64_t limit = k < 3 ? position_limit : rotation_limit;
        // Both are bounded, so neither the sum nor the next one overflows.
        if (delta < -2 * limit || delta > 2 * limit) in.fail("a ghost pose out of bounds");
        if (in.failed()) break;
        part_q[p][k] += delta;
        if (part_q[p][k] < -limit || part_q[p][k] > limit) in.fail("a ghost pose out of bounds");
      }
      const auto& q = part_q[p];
      const engine::Vec3 at(static_cast<float>(static_cast<double>(q[0]) / kGhostPositionUnits),
                            static_cast<float>(static_cast<double>(q[1]) / kGhostPositionUnits),
                            static_cast<float>(static_cast<double>(q[2]) / kGhostPositionUnits));
      // Relies on part 0 being decoded first, as the others are offsets from its position.
      s.parts[p].position = p == 0 ? at : s.parts[0].position + at;
      // The file keeps w last and the constructor takes it first, hence q[6] ahead of q[3].
      engine::Quat rotation(static_cast<float>(static_cast<double>(q[6]) / kGhostRotationUnits),
                            static_cast<float>(static_cast<double>(q[3]) / kGhostRotationUnits),
                            static_cast<float>(static_cast<double>(q[4]) / kGhostRotationUnits),
                            static_cast<float>(static_cast<double>(q[5]) / kGhostRotationUnits));
      // Rounding leaves the length slightly off one, so it is divided out. Four numbers at or near
      // zero describe no turn and give the identity instead of a division by almost nothing.
      const float length = glm::length(rotation);
      s.parts[p].rotation = length > 1e-3f ? rotation / length : engine::identity_rotation();
    }
    r.ghost.push_back(s);
  }
  if (!in.failed() && in.left() != 0) in.fail("bytes after the ghost");
  if (in.failed()) {
    result.error = in.error();
    return result;
  }
  // The only place the replay is set, so a DecodeResult tests true only when the whole input was
  // accepted.
  result.replay = std::move(r);
  return result;
}

float FrameCursor::next() {
  const std::vector<FrameRun>& runs = *runs_;
  // Moves on only when the next frame is asked for. A loop rather than a single test, so runs with
  // a count of 0 are stepped over. With runs of 2 and 3 frames, the third call moves to the second
  // run.
  while (run_ < runs.size() && used_ >= runs[run_].count) {
    ++run_;
    used_ = 0;
  }
  // Past the end, frame_ stays where it is, so frame() never exceeds the frames recorded.
  if (run_ >= runs.size()) return 0.0f;
  ++used_;
  ++frame_;
  return runs[run_].seconds;
}

bool clock_runs(const Replay& replay, std::uint32_t frame) {
  // Counts the changes up to and including this frame; the timer starts off, so an odd count means
  // it runs. With changes at 10 and 50, it runs in frames 10 to 49.
  const auto changes = std::upper_bound(replay.clock.begin(), replay.clock.end(), frame) - replay.clock.begin();
  return changes % 2 == 1;
}

RideTime ride_time(const Replay& replay, std::optional<std::uint32_t> line_frame,
                   std::optional<std::uint32_t> win_frame, std::optional<std::uint32_t> crash_frame,
                   double seconds_to_win_screen) {
  RideTime result;
  const std::uint32_t frames = replay.frame_count();
  if (line_frame) {
    // A win screen at or beyond the recorded frames does not count, and a crash is looked at only
    // when the line was not crossed.
    result.ending = win_frame && *win_frame < frames ? Ending::win : Ending::early_win;
  } else if (crash_frame) {
    result.ending = Ending::crash;
  }

  // The frames whose timer counts: through the win screen's frame, or up to
  // the line's (the game reads the timer there before adding that frame).
  std::int64_t last = static_cast<std::int64_t>(frames) - 1;
  if (result.ending == Ending::win) last = *win_frame;
  if (result.ending == Ending::early_win) last = static_cast<std::int64_t>(*line_frame) - 1;
  // A crash stops the timer in its own frame.
  if (result.ending == Ending::crash) last = static_cast<std::int64_t>(*crash_frame) - 1;

  // Only the first release counts. Without one, go stays empty and a running timer is an error in
  // any frame.
  std::optional<std::uint32_t> go;
  for (const CommandAt& c : replay.commands) {
    if (c.command == Command::release_wheels) {
      go = c.frame;
      break;
    }
  }
  // The pauses, as frame ranges from the hold's frame to the resume's: a
  // timer stopped inside one is the game's pause screen, anywhere else a
  // time that was left out. (Whether the timer still ran in either end
  // frame depends on how the pause came and went: a key after the timer's
  // update, a button before it.)
  std::vector<std::pair<std::uint32_t, std::uint32_t>> holds;
  bool holding = false;
  std::uint32_t held_since = 0;
  for (const CommandAt& c : replay.commands) {
    // A second hold during a pause keeps the first one's start, and a resume without a hold is
    // ignored, so the ranges come out in order.
    if (c.command == Command::hold_motion && !holding) {
      holding = true;
      held_since = c.frame;
    }
    if (c.command == Command::resume_motion && holding) {
      holds.emplace_back(held_since, c.frame);
      holding = false;
    }
  }
  // A pause still open at the end reaches past the last frame, so it covers the rest of the
  // recording.
  if (holding) holds.emplace_back(held_since, frames);

  FrameCursor cursor(replay.frames);
  std::size_t toggle = 0;
  std::size_t hold = 0;
  bool running = false;
  float time = replay.start_time;
  for (std::int64_t f = 0; f <= last; ++f) {
    const auto frame = static_cast<std::uint32_t>(f);
    // Taken in every frame, running or not, to keep the cursor level with f.
    const float seconds = cursor.next();
    while (toggle < replay.clock.size() && replay.clock[toggle] <= frame) {
      running = !running;
      ++toggle;
    }
    while (hold < holds.size() && holds[hold].second < frame) ++hold;
    // Both end frames belong to the pause: one from 100 to 160 excuses a stopped timer in frame
    // 160 but not in 161.
    const bool held = hold < holds.size() && holds[hold].first <= frame;
    // With the release in frame 180, the timer must be off through 180 and, outside pauses, on
    // from 181.
    if (running && (!go || frame <= *go)) {
      result.error = "the level timer runs before \"GO\" (frame " + std::to_string(frame) + ")";
      return result;
    }
    if (!running && go && frame > *go && !held) {
      result.error = "the level timer stops without a pause (frame " + std::to_string(frame) + ")";
      return result;
    }
    if (running) time += seconds;
  }
  // For a crash or no ending the time stays 0; the loop still ran for its checks.
  if (result.ending == Ending::win) result.time = time;
  if (result.ending == Ending::early_win) result.time = time + static_cast<float>(seconds_to_win_screen);
  return result;
}

std::array<Pose, kGhostParts> ghost_at(const std::vector<GhostSample>& ghost, float time) {
  std::array<Pose, kGhostParts> out{};
  // Without samples, the parts come back at the origin and unturned.
  if (ghost.empty()) return out;
  const auto after =
      std::upper_bound(ghost.begin(), ghost.end(), time, [](float t, const GhostSample& s) { return t < s.time; });
  // upper_bound finds the first sample later than time, so from here on a.time <= time < b.time,
  // provided the samples are sorted by time.
  if (after == ghost.begin()) return ghost.front().parts;
  if (after == ghost.end()) return ghost.back().parts;
  const GhostSample& a = *(after - 1);
  const GhostSample& b = *after;
  const float span = b.time - a.time;
  // Samples at 2.0 and 2.5 s with time 2.1 give about 0.2, a fifth of the way from a to b.
  const float u = span > 0.0f ? std::clamp((time - a.time) / span, 0.0f, 1.0f) : 0.0f;
  for (std::size_t p = 0; p < kGhostParts; ++p) {
    out[p].position = glm::mix(a.parts[p].position, b.parts[p].position, u);
    // Neighbouring samples can have opposite signs where w crosses zero, because encode keeps w
    // from being negative; slerp flips one of them, so the part does not spin the long way round.
    out[p].rotation = glm::slerp(a.parts[p].rotation, b.parts[p].rotation, u);
  }
  return out;
}

std::string_view ending_name(Ending ending) {
  switch (ending) {
    case Ending::none: return "none";
    case Ending::win: return "win";
    case Ending::early_win: return "early win";
    case Ending::crash: return "crash";
  }
  // Reached only by a value outside the enum, such as one cast from a number.
  return "none";
}

}  // namespace replay
