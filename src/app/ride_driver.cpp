#include "app/ride_driver.h"

#include "game_flow/menu_manager.h"
#include "platform/sim_ads/sim_ads.h"
#include "ride/motorcycle_controller.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace app {
namespace {

// Milliseconds are plenty in a report, and keep it readable.
double rounded(double v) { return std::round(v * 1000.0) / 1000.0; }

bool holds(const std::vector<std::string>& controls, const char* name) {
  return std::find(controls.begin(), controls.end(), name) != controls.end();
}

}  // namespace

const std::vector<std::string>& ride_control_names() {
  static const std::vector<std::string> names{"accelerate", "brake", "back", "forward"};
  return names;
}

RideDriver::RideDriver(engine::World& world, RideSettings settings)
    : world_(world), settings_(std::move(settings)), wall_start_(std::chrono::steady_clock::now()) {
  accelerate_ = holds(settings_.hold, "accelerate");
  brake_ = holds(settings_.hold, "brake");
  back_ = holds(settings_.hold, "back");
  forward_ = holds(settings_.hold, "forward");
}

void RideDriver::attach() {
  world_.add_frame_hook([this] { tick(); });
}

double RideDriver::ride_time() const { return ride_start_ ? world_.time().time() - *ride_start_ : 0.0; }

bool RideDriver::riding() const {
  if (!Motorcycle_Controller::Instance) return false;
  // In the game, a ride begins at "GO", when the ride screen comes up; the
  // test course has no count-down and rides from the start.
  const MenuManager* manager = MenuManager::Instance.get();
  return !manager || (manager->_GameScreen2 && manager->_GameScreen2->active_self()) || ride_start_.has_value();
}

void RideDriver::tick() {
  const engine::Time& time = world_.time();
  // A full-screen ad holds the game until it is closed; a headless ride has
  // nobody to close it, so the driver does, as soon as its close button is
  // there, as a player would. In a window the player closes it.
  if (!world_.window()) {
    if (auto* ads = world_.find<engine::SimAds>(); ads && ads->fullscreen_shown()) ads->close_fullscreen();
  }
  Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
  if (bike && riding()) {
    // The ride began when this frame did.
    if (!ride_start_) ride_start_ = time.time() - static_cast<double>(time.delta());
    // Held like a thumb on a button: set every frame, as the controls do.
    if (accelerate_) bike->accelerate = true;
    if (brake_) bike->brake = true;
    if (back_) bike->left = bike->leftORright = true;
    if (forward_) bike->right = bike->leftORright = true;
  }
  if (const auto now = sample()) {
    crashed_ = crashed_ || now->crashed;
    finished_ = finished_ || now->finished;
    last_ = *now;
  }
  if (!ended_at_ && (crashed_ || finished_)) ended_at_ = time.time();
  // This frame ends at time(); stop after the one that completes the ride,
  // or a moment after its outcome is known.
  if (settings_.seconds) {
    const double ridden = ride_start_ ? time.time() - *ride_start_ : 0.0;
    if (ridden >= static_cast<double>(*settings_.seconds) - 1e-6) world_.request_quit();
    if (ended_at_ && time.time() - *ended_at_ >= kAfterOutcome) world_.request_quit();
  }
}

std::optional<RideDriver::Sample> RideDriver::sample() const {
  const Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
  if (!bike) return std::nullopt;
  Sample s;
  s.crashed = bike->crashed;
  // Only the finish line and a crash take the bike from its rider.
  s.finished = !bike->crashed && !bike->isControllable;
  if (bike->body) {
    const engine::Vec3 p = bike->body->position();
    s.x = p.x;
    s.speed = glm::length(bike->body->velocity());
    // Along the ground: the horizontal distance, as the ride's label shows it.
    if (!finish_) finish_ = world_.scene().find_with_tag("Finish");  // looked up once per level
    if (const engine::Object* finish = finish_.get()) {
      const engine::Vec3 f = finish->position();
      s.distance_to_finish = std::hypot(f.x - p.x, f.z - p.z);
    }
  }
  return s;
}

std::string RideDriver::report() const {
  const Sample s = sample().value_or(last_);
  nlohmann::ordered_json j;
  j["level"] = settings_.level;
  j["outcome"] = crashed_ || s.crashed ? "crashed" : (finished_ || s.finished ? "finished" : "running");
  j["ride_time"] = rounded(ride_time());
  j["finish_time"] = finished_ && !crashed_ && ended_at_ && ride_start_
                         ? nlohmann::ordered_json(rounded(*ended_at_ - *ride_start_))
                         : nullptr;
  j["distance_to_finish"] = s.distance_to_finish ? nlohmann::ordered_json(rounded(*s.distance_to_finish)) : nullptr;
  j["frames"] = world_.time().frame();
  j["game_seconds"] = rounded(world_.time().time());
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - wall_start_;
  j["wall_seconds"] = rounded(wall.count());
  j["bike_x"] = rounded(s.x);
  j["bike_speed"] = rounded(s.speed);
  if (const auto* ads = world_.find<engine::SimAds>()) {
    nlohmann::ordered_json shown;
    for (int f = 0; f < engine::kAdFormatCount; ++f) {
      const auto format = static_cast<engine::AdFormat>(f);
      shown[engine::ad_format_name(format)] = ads->shown_count(format);
    }
    j["ads_shown"] = shown;
  }
  return j.dump();
}

}  // namespace app
