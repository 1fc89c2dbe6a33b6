#include "platform/time.h"

#include <algorithm>

namespace engine {

int Time::begin_frame(float real_seconds) {
  ++frame_;
  unscaled_delta_ = std::clamp(real_seconds, 0.0f, kMaxFrameTime);
  delta_ = held() ? 0.0f : unscaled_delta_ * scale_;
  real_time_ += unscaled_delta_;
  time_ += delta_;
  accumulator_ += delta_;
  // A tiny tolerance keeps 50 frames of exactly 0.02 s from losing a step to
  // rounding.
  int steps = 0;
  while (accumulator_ + 1e-9 >= kFixedStep && steps < kMaxFixedSteps) {
    accumulator_ -= kFixedStep;
    ++steps;
  }
  // A frame that owed more steps than the cap drops the rest instead of
  // falling further and further behind.
  if (steps == kMaxFixedSteps) accumulator_ = std::min<double>(accumulator_, kFixedStep);
  if (accumulator_ < 0.0) accumulator_ = 0.0;
  frame_steps_ = steps;
  return steps;
}

void Time::hold(std::string_view holder, bool on) {
  const auto it = std::find(holders_.begin(), holders_.end(), holder);
  if (on && it == holders_.end()) holders_.emplace_back(holder);
  if (!on && it != holders_.end()) holders_.erase(it);
}

}  // namespace engine
