// The replay file: what is written is read back, anything else is refused
// with its reason and never read past its bytes; and the ride's time as the
// recorded level timer adds it up, with the timer's own checks.
#include "platform/digest.h"
#include "replay/replay.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <random>

namespace {

using replay::Command;
using replay::Ending;
using replay::Replay;

// A short ride: 30 frames at 1/60 s, "GO" in frame 4, a pause from frame 10
// to frame 14 (the timer stopped from 11 to 13), the win in frame 29.
Replay small_ride() {
  Replay r;
  r.level = 7;
  r.level_source = "0123456789abcdef";
  r.bike_source = "bike physics 1";
  r.checkpoint = "CheckpointB";
  r.start_time = 12.5f;
  r.step_remainder = 0.0133;
  r.frames = {{20, 1.0f / 60.0f}, {1, 0.02f}, {9, 1.0f / 60.0f}};
  r.steps = 26;
  r.clock = {5, 11, 14};
  r.commands = {{4, 3, Command::release_wheels}, {10, 8, Command::hold_motion}, {14, 11, Command::resume_motion}};
  r.controls = {{0, 1}, {9, 1 | 4}, {10, 16 | 1 | 4}, {11, 1}};
  r.ending = Ending::win;
  r.time = 12.75f;
  for (int i = 0; i < 3; ++i) {
    replay::GhostSample s;
    s.time = 12.5f + 0.05f * static_cast<float>(i);
    for (std::size_t p = 0; p < replay::kGhostParts; ++p) {
      s.parts[p].position = engine::Vec3(10.0f + static_cast<float>(i) + 0.1f * static_cast<float>(p), 1.5f, 0.0f);
      s.parts[p].rotation = glm::angleAxis(0.3f * static_cast<float>(i), engine::Vec3(0, 0, 1));
    }
    r.ghost.push_back(s);
  }
  return r;
}

// Re-signs edited bytes, as someone who edits a replay on purpose would.
std::string resigned(std::string bytes) {
  const std::string_view body(bytes.data(), bytes.size() - 8);
  std::uint64_t sum = engine::fingerprint(body);
  for (int i = 0; i < 8; ++i) bytes[bytes.size() - 8 + static_cast<std::size_t>(i)] = static_cast<char>(sum >> (8 * i));
  return bytes;
}

TEST(ReplayFile, WhatIsWrittenIsReadBack) {
  const Replay r = small_ride();
  const replay::DecodeResult read = replay::decode(replay::encode(r));
  ASSERT_TRUE(read) << read.error;
  const Replay& back = *read.replay;
  EXPECT_EQ(back.level, r.level);
  EXPECT_EQ(back.level_source, r.level_source);
  EXPECT_EQ(back.bike_source, r.bike_source);
  EXPECT_EQ(back.checkpoint, r.checkpoint);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(back.start_time), std::bit_cast<std::uint32_t>(r.start_time));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(back.step_remainder), std::bit_cast<std::uint64_t>(r.step_remainder));
  EXPECT_EQ(back.frames, r.frames);
  EXPECT_EQ(back.steps, r.steps);
  EXPECT_EQ(back.clock, r.clock);
  EXPECT_EQ(back.commands, r.commands);
  EXPECT_EQ(back.controls, r.controls);
  EXPECT_EQ(back.ending, r.ending);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(back.time), std::bit_cast<std::uint32_t>(r.time));
  // The ghost is kept to a millimetre or two and a tenth of a millisecond.
  ASSERT_EQ(back.ghost.size(), r.ghost.size());
  for (std::size_t i = 0; i < r.ghost.size(); ++i) {
    EXPECT_NEAR(back.ghost[i].time, r.ghost[i].time, 1e-4f);
    for (std::size_t p = 0; p < replay::kGhostParts; ++p) {
      EXPECT_NEAR(glm::distance(back.ghost[i].parts[p].position, r.ghost[i].parts[p].position), 0.0f, 2e-3f);
      EXPECT_NEAR(std::abs(glm::dot(back.ghost[i].parts[p].rotation, r.ghost[i].parts[p].rotation)), 1.0f, 1e-6f);
    }
  }
  EXPECT_EQ(replay::encode(back).size(), replay::encode(r).size());
}

// Whatever byte is changed, the file is refused.
TEST(ReplayFile, EveryOneByteEditIsRefused) {
  const std::string bytes = replay::encode(small_ride());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    for (const unsigned char flip : {0x01, 0x80, 0xff}) {
      std::string edited = bytes;
      edited[i] = static_cast<char>(static_cast<unsigned char>(edited[i]) ^ flip);
      const replay::DecodeResult read = replay::decode(edited);
      ASSERT_FALSE(read) << "byte " << i;
      EXPECT_FALSE(read.error.empty());
    }
  }
}

TEST(ReplayFile, ForeignDamagedAndOtherVersionFilesAreRefusedWithTheirReason) {
  const std::string bytes = replay::encode(small_ride());
  std::string other_version = bytes;
  other_version[8] = 9;
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"empty", "", "not a replay file"},
      {"a level file", R"({"format": 1, "objects": []})", "not a replay file"},
      {"cut short", bytes.substr(0, bytes.size() / 2), "checksum"},
      {"its checksum gone", bytes.substr(0, bytes.size() - 8), "checksum"},
      {"another version", resigned(other_version), "format version 9"},
      {"bytes after the end", resigned(bytes + std::string(8, '\0')), "bytes after the ghost"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const replay::DecodeResult read = replay::decode(c.bytes);
    EXPECT_FALSE(read);
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
  }
}

// Fields out of their bounds are refused even when the file is re-signed
// after the edit: numbers, counts that the bytes could not hold, steps and
// frames past the recording's end, unknown commands and control bits.
TEST(ReplayFile, FieldsOutOfBoundsAreRefusedEvenWhenResigned) {
  auto broken = [](auto edit) {
    Replay r = small_ride();
    edit(r);
    return replay::decode(replay::encode(r));
  };
  const struct {
    const char* what;
    std::function<void(Replay&)> edit;
    const char* reason;
  } cases[] =
      {
          {"level 0", [](Replay& r) { r.level = 0; }, "level number"},
          {"a frame of a second", [](Replay& r) { r.frames[1].seconds = 1.0f; }, "frame's seconds"},
          {"a frame of NaN seconds", [](Replay& r) { r.frames[1].seconds = std::nanf(""); }, "frame's seconds"},
          {"a negative start", [](Replay& r) { r.start_time = -1.0f; }, "start time"},
          {"an infinite claim", [](Replay& r) { r.time = INFINITY; }, "claimed time"},
          {"a timer change past the end", [](Replay& r) { r.clock.push_back(30); }, "timer change"},
          {"a control after the last step",
           [](Replay& r) {
    r.controls.push_back({26, 1});
           },
           "control change"},
          {"unknown control bits", [](Replay& r) { r.controls[0].bits = 32; }, "control bits"},
          {"an unknown command", [](Replay& r) { r.commands[0].command = static_cast<Command>(7); }, "unknown command"},
          {"a command after the last frame",
           [](Replay& r) {
    r.commands.push_back({30, 26, Command::hold_motion});
           },
           "command"},
    {"more steps than frames hold", [](Replay& r) { r.steps = 30 * 16 + 1; }, "steps"},
    {"a checkpoint name with a line break", [](Replay& r) { r.checkpoint = "A\nB"; }, "control character"},
    {"an ending past the last", [](Replay& r) { r.ending = static_cast<Ending>(4); }, "ending"},
    };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const replay::DecodeResult read = broken(c.edit);
    EXPECT_FALSE(read);
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
  }
}

// Random damage, re-signed so that it reaches the parser: every result is
// a refusal with a reason or a replay within the bounds; nothing crashes
// or reads past the bytes (the sanitizer build watches that).
TEST(ReplayFile, ResignedRandomDamageIsRefusedOrWithinBounds) {
  const std::string bytes = replay::encode(small_ride());
  std::mt19937 random(18);
  int read_back = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string damaged = bytes.substr(0, bytes.size() - 8);
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = 10 + random() % (damaged.size() - 10);
      switch (random() % 3) {
        case 0: damaged[at] = static_cast<char>(random()); break;
        case 1: damaged.insert(at, 1 + random() % 12, static_cast<char>(0xff)); break;
        default: damaged.erase(at, 1 + random() % 6); break;
      }
    }
    const replay::DecodeResult read = replay::decode(resigned(damaged + std::string(8, '\0')));
    if (!read) {
      EXPECT_FALSE(read.error.empty());
      continue;
    }
    ++read_back;
    const Replay& r = *read.replay;
    EXPECT_GE(r.level, 1);
    EXPECT_LE(r.frame_count(), replay::kMaxFrames);
    for (const replay::ControlChange& c : r.controls) EXPECT_LT(c.step, r.steps);
    for (const replay::CommandAt& c : r.commands) EXPECT_LT(c.frame, r.frame_count());
  }
  // Some damage leaves a readable file (a changed time or control): the
  // re-simulation is what tells those apart.
  EXPECT_GT(read_back, 0);
}

// --- The ride's time ----------------------------------------------------------

float sum_of_running_frames(const Replay& r, std::uint32_t last) {
  float t = r.start_time;
  replay::FrameCursor cursor(r.frames);
  for (std::uint32_t f = 0; f <= last; ++f) {
    const float dt = cursor.next();
    if (replay::clock_runs(r, f)) t += dt;
  }
  return t;
}

TEST(RideTime, AddsTheFramesTheTimerRanInAndChecksThatOnlyAPauseStoppedIt) {
  const Replay r = small_ride();
  const replay::RideTime win = replay::ride_time(r, 20u, 29u, std::nullopt, 4.5);
  EXPECT_TRUE(win.error.empty()) << win.error;
  EXPECT_EQ(win.ending, Ending::win);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(win.time), std::bit_cast<std::uint32_t>(sum_of_running_frames(r, 29)));

  // Left before the win screen: the timer at the line plus the wait.
  const replay::RideTime early = replay::ride_time(r, 20u, std::nullopt, std::nullopt, 4.5);
  EXPECT_EQ(early.ending, Ending::early_win);
  EXPECT_EQ(early.time, sum_of_running_frames(r, 19) + 4.5f);

  EXPECT_EQ(replay::ride_time(r, std::nullopt, std::nullopt, 17u, 4.5).ending, Ending::crash);
  EXPECT_EQ(replay::ride_time(r, std::nullopt, std::nullopt, std::nullopt, 4.5).ending, Ending::none);

  const struct {
    const char* what;
    std::vector<std::uint32_t> clock;
    const char* error;
  } timers[] = {
      {"running in the frame of GO", {4, 11, 14}, "before \"GO\""},
      {"stopped before the pause", {5, 9, 14}, "without a pause"},
      {"started late", {7, 11, 14}, "without a pause"},
      {"stopped after the pause", {5, 11, 16}, "without a pause"},
      {"stopped for good mid-ride", {5, 20}, "without a pause"},
  };
  for (const auto& c : timers) {
    SCOPED_TRACE(c.what);
    Replay edited = r;
    edited.clock = c.clock;
    const replay::RideTime t = replay::ride_time(edited, 20u, 29u, std::nullopt, 4.5);
    EXPECT_NE(t.error.find(c.error), std::string::npos) << t.error;
  }
  // Stopped for all of the pause and a frame more at either end of it is
  // the pause screen's, whichever way it came and went.
  Replay whole_pause = r;
  whole_pause.clock = {5, 10, 14};
  EXPECT_TRUE(replay::ride_time(whole_pause, 20u, 29u, std::nullopt, 4.5).error.empty());
}

TEST(Ghost, StandsBetweenTheSamplesAroundTheTimerAndAtTheEndsOutside) {
  const Replay r = small_ride();
  const auto before = replay::ghost_at(r.ghost, 0.0f);
  EXPECT_EQ(before[0].position, r.ghost[0].parts[0].position);
  const auto after = replay::ghost_at(r.ghost, 100.0f);
  EXPECT_EQ(after[2].position, r.ghost[2].parts[2].position);
  const auto between = replay::ghost_at(r.ghost, 12.525f);
  EXPECT_NEAR(between[0].position.x, 10.5f, 1e-4f);
  EXPECT_NEAR(glm::angle(between[0].rotation), 0.15f, 1e-4f);
}

}  // namespace
