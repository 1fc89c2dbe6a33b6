/*
 * Drives a recorded ride through the live physics and checks the outcome against the recording.
 * start() launches build(), which makes the level and bike, hooks their signals and last of all
 * installs a frame clock fed from the recording. From then on each fresh frame runs its physics
 * steps through fixed_update(), which feeds commands and controls, and then update(), which
 * advances the level timer. The signals only note frame numbers; finish() turns those into an
 * ending and a time. Both refuse() and finish() set ended_ before raising on_ended.
 */
#include "game_flow/replay_stage.h"

#include "game_flow/game_modes.h"
#include "game_flow/ride_start.h"
#include "platform/physics.h"
#include "platform/resources.h"
#include "platform/time.h"
#include "platform/world.h"
#include "ride/body_trigger.h"
#include "ride/checkpoint_controller.h"
#include "ride/motorcycle_controller.h"

#include <fmt/format.h>

#include <bit>

namespace {

// Compares representation, not value: a time off by one rounding step counts as different, and so
// do 0.0f and -0.0f.
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

}  // namespace

Motorcycle_Controller* ReplayStage::bike() const { return bike_.get(); }

// The level is tested before the bike, and each template for being loaded before its source is
// compared, so the first obstacle found is the one reported.
std::string ReplayStage::refusal(const replay::Replay& ride, const engine::ObjectTemplate& level,
                                 const engine::ObjectTemplate& bike) {
  if (!level) return fmt::format("Level {} cannot be loaded here", ride.level);
  if (ride.level_source != level.source()) {
    return fmt::format("it was made on another version of Level {} (the level's file has changed)", ride.level);
  }
  if (!bike) return "the bike cannot be made here";
  if (ride.bike_source != bike.source()) {
    return fmt::format("it was made with another bike (\"{}\"; this game rides \"{}\")", ride.bike_source,
                       bike.source());
  }
  return {};
}

void ReplayStage::start() {
  if (!ride) {
    refuse("there is no ride to ride");
    return;
  }
  start_sequence("build", build());
}

// Order matters here: the spawn point is looked up in the scene, so the level must stand first,
// and the bike needs that position. Refusals come before cursor_ is set, so they leave the world's
// clock alone.
engine::Sequence ReplayStage::build() {
  // The level loader builds a ride in a frame's sequence step, after the
  // frame's physics; so does the stage, so the first steps fall alike.
  co_await engine::next_frame();
  const engine::ObjectTemplate level = world().resources().load("Level" + std::to_string(ride->level));
  const engine::ObjectTemplate bike = world().resources().load("MotoCS");
  if (std::string why = refusal(*ride, level, bike); !why.empty()) {
    refuse(std::move(why));
    co_return;
  }
  engine::Object& level_object = scene().instantiate(level, engine::Vec3(0.0f), engine::identity_rotation());
  const ride_start::Spawn spawn = ride_start::spawn_point(scene(), ride->checkpoint);
  // An empty name means a ride from the level's start; only a named checkpoint that is not found
  // is refused.
  if (!ride->checkpoint.empty() && !spawn.checkpoint) {
    scene().destroy(level_object);
    refuse(fmt::format("Level {} has no checkpoint \"{}\"", ride->level, ride->checkpoint));
    co_return;
  }
  engine::Object& bike_object = scene().instantiate(bike, spawn.position, engine::identity_rotation());
  Motorcycle_Controller* controller = bike_object.get_component<Motorcycle_Controller>();
  if (!controller) {
    refuse("the bike has no controller");
    co_return;
  }
  bike_ = controller;
  frame_body_ = controller->body;

  // The bike and level can outlive the stage, so their callbacks hold this reference and check it
  // at each call.
  const engine::Ref<ReplayStage> self(this);
  controller->on_crashed.add([self] {
    if (ReplayStage* s = self.get()) s->crash_frame_ = s->frame();
  });
  const modes::Mode mode = modes::mode_of_level(ride->level);
  engine::Object* parachute = bike_object.find_child("body/ParachuteMan");
  if (parachute) parachute->set_active(false);
  if (auto* trigger = bike_object.get_component_in_children<BodyTrigger>(true)) {
    trigger->finish_style = ride_start::finish_style(mode);
    const engine::ObjectRef parachute_ref(parachute);
    trigger->on_finish_line.add([self, mode, parachute_ref] {
      ReplayStage* s = self.get();
      if (!s) return;
      s->line_frame_ = s->frame();
      // In mode one the stage times the win screen itself from the line; on_finished below also
      // records a win frame.
      if (mode == modes::Mode::one) {
        // As at the game's finish: the rider's parachute leaves the bike.
        if (engine::Object* p = parachute_ref.get()) {
          p->set_parent(nullptr, true);
          p->set_active(true);
        }
        s->start_sequence("win screen", s->win_screen_after(ride_start::seconds_to_win_screen(mode)));
      }
    });
    trigger->on_finished.add([self] {
      if (ReplayStage* s = self.get()) s->win_frame_ = s->frame();
    });
  }
  // Checkpoints light up as they do in a ride, and tell nobody.
  for (CheckPointController* checkpoint : level_object.get_components_in_children<CheckPointController>(true)) {
    checkpoint->ride_going = [self] {
      const ReplayStage* s = self.get();
      return s && !s->crash_frame_;
    };
  }

  // The remainder decides which frames get a physics step, so it is set before the first recorded
  // frame. The step count taken next is the zero point for all recorded step numbers.
  time().set_step_remainder(ride->step_remainder);
  spawn_steps_ = time().fixed_steps();
  clock_ = ride->start_time;
  cursor_.emplace(ride->frames);
  // With no frames, update() would never reach a last one, so the ride is judged at once.
  if (ride->frame_count() == 0) {
    finish();
    co_return;
  }
  // Returning 0 holds the ride without using up a recorded frame, and fresh_frame_ tells both
  // update methods to skip it. The lambda captures the bare pointer, so it must be removed before
  // the stage goes.
  world().set_frame_clock([this] {
    fresh_frame_ = false;
    // Behind a full-screen ad (or under a time scale of the game's own) the
    // game's time stands still or runs otherwise; the ride waits, and the
    // frame is not one of the recording's.
    if (ended_ || !cursor_ || time().held() || time().scale() != 1.0f) return 0.0f;
    frame_seconds_ = cursor_->next();
    ++frames_begun_;
    fresh_frame_ = true;
    return frame_seconds_;
  });
}

engine::Sequence ReplayStage::win_screen_after(double seconds) {
  co_await engine::wait_seconds(seconds);
  win_frame_ = frame();
}

void ReplayStage::refuse(std::string why) {
  result_.refused = std::move(why);
  ended_ = true;
  on_ended.invoke();
}

// Commands are taken in list order, each once. A physics step passes no frame and takes everything
// due by its step; update() also passes its frame. A command at step 10, frame 7 thus waits
// through frame 6 even if 10 steps are already done, unless another step begins first.
void ReplayStage::apply_commands(std::uint32_t steps_done, std::optional<std::uint32_t> frame) {
  Motorcycle_Controller* bike = bike_.get();
  const std::vector<replay::CommandAt>& commands = ride->commands;
  while (bike && next_command_ < commands.size()) {
    const replay::CommandAt& c = commands[next_command_];
    if (c.step > steps_done || (frame && c.frame > *frame)) break;
    bike->apply(static_cast<ride::BikeCommand>(c.command));
    ++next_command_;
  }
}

void ReplayStage::fixed_update() {
  Motorcycle_Controller* bike = bike_.get();
  if (!bike || ended_ || !fresh_frame_) return;
  // This step is the one that many steps after the bike appeared: what the
  // game did before it, and the controls the bike rode it with.
  const auto step = static_cast<std::uint32_t>(time().fixed_steps() - spawn_steps_ - 1);
  apply_commands(step, std::nullopt);
  const std::vector<replay::ControlChange>& controls = ride->controls;
  // The last change due wins and its bits hold until the next: with changes at steps 0 and 40,
  // steps 0 to 39 ride with the first.
  while (next_control_ < controls.size() && controls[next_control_].step <= step) {
    controls_ = controls[next_control_++].bits;
  }
  bike->set_controls(ride::BikeControls{controls_});
}

void ReplayStage::update() {
  if (ended_ || !fresh_frame_ || !cursor_) return;
  const std::uint32_t k = frame();
  apply_commands(static_cast<std::uint32_t>(time().fixed_steps() - spawn_steps_), k);
  // Each entry flips the timer before its frame's time is added: entries 3 and 90 count frames 3
  // to 89.
  while (next_toggle_ < ride->clock.size() && ride->clock[next_toggle_] <= k) {
    timer_running_ = !timer_running_;
    ++next_toggle_;
  }
  if (timer_running_) clock_ += frame_seconds_;
  // Frame numbers start at 0, so a 300-frame ride is judged in frame 299.
  if (k + 1 >= ride->frame_count()) {
    // The win screen's moment comes in the frame's sequence step, after
    // this: the ride is judged at the frame's end.
    start_sequence("judge", judge_at_frame_end());
  }
}

engine::Sequence ReplayStage::judge_at_frame_end() {
  co_await engine::end_of_frame();
  finish();
}

void ReplayStage::finish() {
  if (ended_) return;
  const replay::Replay& r = *ride;
  const replay::RideTime t = replay::ride_time(r, line_frame_, win_frame_, crash_frame_,
                                               ride_start::seconds_to_win_screen(modes::mode_of_level(r.level)));
  result_.ending = t.ending;
  result_.time = t.time;
  result_.frames = frames_begun_;
  result_.steps = static_cast<std::uint32_t>(time().fixed_steps() - spawn_steps_);
  if (const engine::RigidBody* f = frame_body_.get()) result_.frame_pose = {f->position(), f->rotation()};
  const bool timed = t.ending == replay::Ending::win || t.ending == replay::Ending::early_win;
  // Only the first difference is reported. The ending is compared before the win frame and time,
  // which mean something only once the endings agree.
  if (!t.error.empty()) {
    result_.mismatch = t.error;
  } else if (t.ending != r.ending) {
    result_.mismatch = fmt::format("it comes to a {}, the replay claims a {}", replay::ending_name(t.ending),
                                   replay::ending_name(r.ending));
  } else if (t.ending == replay::Ending::win && *win_frame_ + 1 != r.frame_count()) {
    result_.mismatch = fmt::format("its win screen opens in frame {}, the recording goes on to frame {}", *win_frame_,
                                   r.frame_count() - 1);
  } else if (timed && !same_bits(t.time, r.time)) {
    result_.mismatch = fmt::format("its time is {} s, the replay claims {} s", t.time, r.time);
  } else if (result_.steps != r.steps) {
    result_.mismatch = fmt::format("it takes {} physics steps, the replay {}", result_.steps, r.steps);
  }
  // The world's own clock is back before listeners run, as they may destroy the stage or start
  // something new.
  world().set_frame_clock({});
  ended_ = true;
  on_ended.invoke();
}

void ReplayStage::on_destroy() {
  // cursor_ set and ended_ still false means the recording's clock is installed; left there, it
  // would call into a destroyed stage.
  if (cursor_ && !ended_) world().set_frame_clock({});
}
