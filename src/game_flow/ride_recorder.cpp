/*
 * Turns one ride into a replay by storing changes instead of every value: controls when they
 * differ, equal frame times as counted runs, timer flips as frame numbers. Steps and frames are
 * numbered from the world counters that begin() saves, and until begin() has run the recording
 * calls return at once. frame() moves the recording on, while end() only marks the last frame,
 * which a frame() call must still record.
 */
#include "game_flow/ride_recorder.h"

#include "ride/motorcycle_controller.h"

#include <bit>

static_assert(ride::BikeControls::kAll == replay::kControlBits, "the replay keeps every control bit");
// command() casts one enum to the other by value, so their numbers must agree.
static_assert(static_cast<int>(ride::BikeCommand::release_wheels) == static_cast<int>(replay::Command::release_wheels));
static_assert(static_cast<int>(ride::BikeCommand::hold_motion) == static_cast<int>(replay::Command::hold_motion));
static_assert(static_cast<int>(ride::BikeCommand::resume_motion) == static_cast<int>(replay::Command::resume_motion));

void RideRecorder::begin(engine::World& world, const Start& start, Motorcycle_Controller& bike) {
  world_ = &world;
  replay_ = replay::Replay{};
  replay_.level = start.level;
  replay_.level_source = start.level_source;
  replay_.bike_source = start.bike_source;
  replay_.checkpoint = start.checkpoint;
  replay_.start_time = start.start_time;
  // The bike appeared during this frame's game work, after its physics
  // steps: the next frame is the recording's first.
  replay_.step_remainder = world.time().step_remainder();
  spawn_frame_ = world.time().frame();
  spawn_steps_ = world.time().fixed_steps();
  frames_ = 0;
  controls_ = 0;
  timer_running_ = false;
  ended_ = false;
  end_frame_ = 0;
  broken_ = false;
  const engine::Ref<engine::RigidBody>* bodies[] = {&bike.body, &bike.frontFork, &bike.frontWheel, &bike.rearFork,
                                                    &bike.rearWheel};
  // The order of this list fixes each part's index in the ghost samples, and kGhostParts must not
  // exceed its length.
  for (std::size_t i = 0; i < parts_.size(); ++i) { parts_[i] = *bodies[i] ? &(*bodies[i])->object() : nullptr; }
}

void RideRecorder::stop() {
  world_ = nullptr;
  replay_ = replay::Replay{};
}

std::uint32_t RideRecorder::frame_index() const {
  // With the spawn in frame 100, frame 101 has index 0.
  return static_cast<std::uint32_t>(world_->time().frame() - spawn_frame_ - 1);
}

void RideRecorder::step(ride::BikeControls controls) {
  if (!world_ || complete()) return;
  if (controls.bits == controls_) return;
  // Inside a step the step itself counts as begun.
  const auto step = static_cast<std::uint32_t>(world_->time().fixed_steps() - spawn_steps_ - 1);
  replay_.controls.push_back({step, controls.bits});
  controls_ = controls.bits;
}

void RideRecorder::command(ride::BikeCommand command) {
  if (!world_ || complete()) return;
  // Counts the steps begun, without the minus one of step(): between steps, after three have run,
  // it stores 3, the index of the next step.
  replay_.commands.push_back({frame_index(), static_cast<std::uint32_t>(world_->time().fixed_steps() - spawn_steps_),
                              static_cast<replay::Command>(command)});
}

void RideRecorder::frame(float seconds, bool timer_ran, float timer) {
  if (!world_ || complete()) return;
  // A frame the manager did not report cannot be ridden again.
  if (frame_index() != frames_) broken_ = true;
  if (broken_) return;
  std::vector<replay::FrameRun>& runs = replay_.frames;
  // Comparing bits merges only identical times, so 60 equal frames become one run with count 60.
  if (!runs.empty() && std::bit_cast<std::uint32_t>(runs.back().seconds) == std::bit_cast<std::uint32_t>(seconds)) {
    ++runs.back().count;
  } else {
    runs.push_back({1, seconds});
  }
  if (timer_ran != timer_running_) {
    // Each entry flips a timer that starts stopped: {5, 90} means it ran in frames 5 to 89.
    replay_.clock.push_back(frames_);
    timer_running_ = timer_ran;
  }
  ++frames_;
  replay_.steps = static_cast<std::uint32_t>(world_->time().fixed_steps() - spawn_steps_);
  // At 60 frames a second the gap first reaches the interval on the third frame, at 0.05 s.
  if (timer_ran && (replay_.ghost.empty() || timer - replay_.ghost.back().time >= kGhostInterval)) sample(timer);
}

void RideRecorder::end(replay::Ending ending, float time) {
  if (!world_ || ended_) return;
  ended_ = true;
  end_frame_ = frame_index();
  replay_.ending = ending;
  replay_.time = time;
  // The ghost ends where the ride did.
  if (!replay_.ghost.empty() && time > replay_.ghost.back().time) sample(time);
}

// If the ending comes in frame 41, this holds once frames_ is 42, so that frame's time is kept
// too.
bool RideRecorder::complete() const { return world_ && ended_ && frames_ > end_frame_; }

std::shared_ptr<const replay::Replay> RideRecorder::replay() const {
  if (!world_ || broken_) return nullptr;
  return std::make_shared<const replay::Replay>(replay_);
}

void RideRecorder::sample(float timer) {
  replay::GhostSample s;
  s.time = timer;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    // A part that is gone keeps its default entry, so the other indices do not shift.
    if (const engine::Object* part = parts_[i].get()) s.parts[i] = {part->position(), part->rotation()};
  }
  replay_.ghost.push_back(s);
}
