// handling: how the bike rides, measured. Each figure comes from a headless
// run of the bike template on a long flat track (or high in the air), at the
// game's 60 frames a second, with the controls held as a player holds them:
//
//   drive      top speed and the run-up to it; coasting and braking from
//              riding speed
//   lean       leaning back at a steady 10 m/s, and from 10 m/s and at full
//              speed with the throttle held: the time to 30
//              degrees and to going over, the shortest press that goes
//              over, and how long a rider who leans only while the nose is
//              low (reacting a little late) keeps a wheelie up
//   air        a lean held in the air, then let go: the spin it builds and
//              what is left of it half a second after the release
//   jump       the clearance under the wheels for one press at riding speed
//              and for presses at 5 and 30 a second
//   landing    drops from 2 to 12 m at 0 to 15 m/s at three pitches,
//              crashed or not
//
//   handling [drive|lean|air|jump|landing]...   (all of them by default)
//
// These are measurements for tuning the bike, not tests: the suite has its
// own checks of the rules behind them.
#include "app/backends.h"
#include "content/bike.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/store.h"
#include "platform/world.h"
#include "ride/camera_controller.h"
#include "ride/motorcycle_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::Vec3;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kWheelRadius = 0.33f;  // the template's wheels, for the clearance under them

// What a player holds in one frame.
struct Hold {
  bool accelerate = false, brake = false, back = false, forward = false, jump = false;
};

// The bike template on a flat track 4 km long (top at y = 0, a triangle
// mesh tagged "Ground" like every level's ground), or with no ground at all.
class Track {
 public:
  explicit Track(bool ground = true, Vec3 at = {0, 0, 0}, float pitch_degrees = 0.0f) : world_(config(), &log_) {
    log_.set_echo(false);
    world_.set_store(std::make_unique<engine::Store>(std::make_unique<engine::MemoryStoreFile>(), log_));
    app::install_backends(world_, app::BackendOptions{.headless = true});
    engine::Scene& scene = world_.scene();
    if (ground) {
      // One triangle mesh, as a level's ground profile is built.
      engine::Object& g = scene.create("Ground");
      g.set_tag("Ground");
      auto& surface = g.add_component<engine::MeshCollider>();
      surface.mesh = engine::meshes::extrude({{-100, -6}, {4000, -6}, {4000, 0}, {-100, 0}}, 8.0f, 4.0f);
      surface.friction = 1.0f;  // a level's ground
    }
    scene.create("PlayerCamera").add_component<CameraController>();
    scene.instantiate(content::bike_template(), at, engine::quat_from_euler_degrees({0, 0, pitch_degrees}));
    bike_ = Motorcycle_Controller::Instance.get();
    world_.run_frame();       // the bike's start-up locks the wheels ...
    bike_->UnFreezeWheels();  // ... and "GO" frees them
  }

  Motorcycle_Controller& bike() { return *bike_; }
  engine::RigidBody& frame() { return *bike_->body; }
  double time() { return world_.time().time(); }

  /// One frame with `hold` set, as the ride controls set the flags.
  void frame(const Hold& hold) {
    bike_->accelerate = hold.accelerate;
    bike_->brake = hold.brake;
    bike_->left = hold.back;
    bike_->right = hold.forward && !hold.back;
    bike_->leftORright = hold.back || hold.forward;
    if (hold.jump) bike_->jump = true;
    world_.run_frame();
  }
  /// Frames for `seconds` with the controls `each` gives for every frame.
  void ride(double seconds, const std::function<Hold()>& each) {
    const double end = time() + seconds - 1e-9;
    while (time() < end) frame(each());
  }
  void hold(double seconds, Hold h) {
    ride(seconds, [h] { return h; });
  }

  float speed() { return frame().velocity().x; }
  /// Nose up is positive, degrees.
  float pitch() {
    const Vec3 along = frame().rotation() * Vec3(1, 0, 0);
    return std::atan2(along.y, along.x) * engine::kRadToDeg;
  }
  /// Nose-up spin, degrees a second.
  float spin() { return frame().angular_velocity().z * engine::kRadToDeg; }
  /// The gap under the lower wheel, metres.
  float clearance() { return std::min(bike_->frontWheel->position().y, bike_->rearWheel->position().y) - kWheelRadius; }
  bool crashed() { return bike_->crashed; }
  /// Over backwards (nose past upright) or the rider down.
  bool over() { return crashed() || pitch() > 90.0f; }

  /// From rest to `target` m/s (or as close as the run-up brings it).
  void run_up(float target, double seconds = 6.0) {
    const double end = time() + seconds;
    while (time() < end && speed() < target - 0.05f) frame({.accelerate = true});
  }

 private:
  static engine::WorldConfig config() {
    engine::WorldConfig c;
    c.virtual_clock = true;
    c.frame_time = kFrame;
    return c;
  }
  engine::Log log_;
  engine::World world_;
  Motorcycle_Controller* bike_ = nullptr;
};

void heading(const char* title) { std::printf("\n== %s\n", title); }

// --- drive -------------------------------------------------------------------

void drive() {
  heading("drive (flat ground)");
  float top = 0.0f;
  double to_top = 0.0;
  {
    Track t;
    const double start = t.time();
    std::optional<double> at95;
    t.ride(6.0, [&] {
      if (!at95 && t.speed() > 0.95f * 19.8f) at95 = t.time() - start;
      return Hold{.accelerate = true};
    });
    top = t.speed();
    to_top = at95.value_or(-1.0);
  }
  std::printf("top speed                       %6.2f m/s (95%% of 19.8 m/s after %.2f s)\n", top, to_top);

  auto from_riding_speed = [](Hold hold, const char* what) {
    Track t;
    t.hold(5.0, {.accelerate = true});
    const float v0 = t.speed();
    const double start = t.time();
    std::optional<double> stopped;
    float after1 = 0, after2 = 0;
    const float x0 = t.frame().position().x;
    float stop_distance = 0;
    t.ride(5.0, [&] {
      const double dt = t.time() - start;
      if (dt <= 1.0) after1 = t.speed();
      if (dt <= 2.0) after2 = t.speed();
      if (!stopped && t.speed() < 0.3f) {
        stopped = dt;
        stop_distance = t.frame().position().x - x0;
      }
      return hold;
    });
    std::printf("%-8s from %5.2f m/s: after 1 s %5.2f, 2 s %5.2f, 5 s %6.2f m/s; mean over 2 s %5.2f m/s2", what, v0,
                after1, after2, t.speed(), (v0 - after2) / 2.0f);
    if (stopped) { std::printf("; stopped after %.2f s in %.1f m", *stopped, stop_distance); }
    std::printf("%s\n", t.crashed() ? "  CRASHED" : "");
  };
  from_riding_speed({}, "coast");
  from_riding_speed({.brake = true}, "brake");
}

// --- lean ----------------------------------------------------------------------

void lean_at(float target, bool steady, const char* label) {
  // The throttle: held throughout, or only while slower than the start speed.
  auto throttle = [steady, target](Track& t) { return Hold{.accelerate = !steady || t.speed() < target}; };
  // Held: times to 30 degrees and to going over.
  std::optional<double> to30, to_over;
  float top_pitch = 0.0f;
  {
    Track t;
    t.run_up(target);
    const double start = t.time();
    t.ride(4.0, [&] {
      const double dt = t.time() - start;
      top_pitch = std::max(top_pitch, t.pitch());
      if (!to30 && t.pitch() >= 30.0f) to30 = dt;
      if (!to_over && t.over()) to_over = dt;
      Hold h = throttle(t);
      h.back = true;
      return h;
    });
  }
  auto fmt = [](std::optional<double> s) {
    char b[32];
    if (s) {
      std::snprintf(b, sizeof b, "%.2f s", *s);
    } else {
      std::snprintf(b, sizeof b, "never");
    }
    return std::string(b);
  };
  std::printf("%-10s held: 30 deg after %s, over after %s (highest %.0f deg)\n", label, fmt(to30).c_str(),
              fmt(to_over).c_str(), top_pitch);

  // A press of `press` seconds, then riding on: over or not.
  auto goes_over = [&](double press) {
    Track t;
    t.run_up(target);
    const double start = t.time();
    bool over = false;
    t.ride(press + 3.0, [&] {
      over = over || t.over();
      Hold h = throttle(t);
      h.back = t.time() - start < press;
      return h;
    });
    return over;
  };
  double shortest = -1.0;
  for (int i = 1; i <= 60; ++i) {
    const double press = 0.05 * i;
    if (goes_over(press)) {
      shortest = press;
      break;
    }
  }
  if (shortest > 0) {
    std::printf("%-10s shortest press that goes over %.2f s (%.2f s comes back)\n", label, shortest, shortest - 0.05);
  } else {
    std::printf("%-10s no press up to 3 s goes over\n", label);
  }

  // A rider who holds lean back while the nose is under a pitch and lets
  // go above it, reacting late, as a person does.
  auto wheelie = [&](float aim, float reaction) {
    Track t;
    t.run_up(target);
    const double start = t.time();
    std::vector<bool> wanted;
    double up = 0.0;
    std::optional<double> over_at;
    const int delay = static_cast<int>(reaction / kFrame);
    t.ride(8.0, [&] {
      wanted.push_back(t.pitch() < aim);
      if (!over_at && t.over()) over_at = t.time() - start;
      if (!over_at && t.pitch() > 10.0f) up += kFrame;
      Hold h = throttle(t);
      const int n = static_cast<int>(wanted.size());
      h.back = n > delay ? wanted[static_cast<std::size_t>(n - 1 - delay)] : true;
      return h;
    });
    std::printf("%-10s wheelie held to %.0f deg (%.2f s late): front up %.1f s of 8", label, aim, reaction, up);
    if (over_at) std::printf(", went over after %.2f s", *over_at);
    std::printf("\n");
  };
  wheelie(20.0f, 0.25f);
  wheelie(30.0f, 0.15f);
}

void lean() {
  heading("lean back on the ground: steady at 10 and 15 m/s, and from 10 m/s and at top speed on the throttle");
  lean_at(10.0f, true, "at 10 m/s");
  lean_at(15.0f, true, "at 15 m/s");
  lean_at(10.0f, false, "from 10");
  lean_at(25.0f, false, "top speed");
}

// --- air ------------------------------------------------------------------------

void air() {
  heading("lean in the air (high up, no ground near)");
  for (const double press : {0.1, 0.25, 0.5, 1.0}) {
    Track t(false, {0, 200, 0});
    t.hold(0.1, {});
    const float start_pitch = t.pitch();
    // The pitch wraps at 180 degrees: the turn is added up frame by frame.
    float last = start_pitch;
    auto turn = [&] {
      float d = t.pitch() - last;
      if (d > 180.0f) d -= 360.0f;
      if (d < -180.0f) d += 360.0f;
      last = t.pitch();
      return d;
    };
    float peak = 0.0f;
    float turned_while_held = 0.0f;
    t.ride(press, [&] {
      peak = std::max(peak, std::abs(t.spin()));
      turned_while_held += turn();
      return Hold{.back = true};
    });
    turned_while_held += turn();
    const float at_release = t.spin();
    float turned = 0.0f;
    float after_half = 0.0f;
    const double released = t.time();
    t.ride(2.0, [&] {
      turned += turn();
      if (t.time() - released <= 0.5 + 1e-6) after_half = t.spin();
      return Hold{};
    });
    std::printf(
        "press %.2f s: spin %5.0f deg/s at release (peak %5.0f), %5.0f deg/s 0.5 s after; turned %4.0f deg "
        "while held, %4.0f more in the next 2 s\n",
        press, at_release, peak, after_half, turned_while_held, turned);
  }
}

// --- jump -------------------------------------------------------------------------

void jump() {
  heading("jump (flat ground, at riding speed with the throttle held)");
  auto clearance = [](double rate, double seconds) {
    Track t;
    t.hold(4.0, {.accelerate = true});
    float highest = 0.0f;
    int frame = 0;
    const int every = rate > 0 ? std::max(1, static_cast<int>(std::lround(60.0 / rate))) : 0;
    t.ride(seconds, [&] {
      highest = std::max(highest, t.clearance());
      Hold h{.accelerate = true};
      h.jump = every > 0 ? frame % every == 0 : frame == 0;
      ++frame;
      return h;
    });
    return std::pair<float, bool>(highest, t.crashed());
  };
  const auto one = clearance(0, 2.0);
  std::printf("one press           highest clearance %.2f m%s\n", one.first, one.second ? "  CRASHED" : "");
  const auto five = clearance(5, 3.0);
  std::printf("5 presses a second  highest clearance %.2f m%s\n", five.first, five.second ? "  CRASHED" : "");
  const auto thirty = clearance(30, 3.0);
  std::printf("30 presses a second highest clearance %.2f m%s\n", thirty.first, thirty.second ? "  CRASHED" : "");
  {
    Track t;
    t.hold(1.0, {});
    float highest = 0.0f;
    int frame = 0;
    t.ride(2.0, [&] {
      highest = std::max(highest, t.clearance());
      return Hold{.jump = frame++ == 0};
    });
    std::printf("one press at rest   highest clearance %.2f m\n", highest);
  }
}

// --- landing -------------------------------------------------------------------------

void landing() {
  heading("landing: dropped with the wheels H m up at S m/s and a pitch, throttle held; X = crashed");
  const float heights[] = {2, 4, 8, 12};
  const float speeds[] = {0, 5, 10, 15};
  const float pitches[] = {-20, 0, 20};
  for (const float pitch : pitches) {
    std::printf("pitch %+3.0f deg   ", pitch);
    for (const float s : speeds) std::printf(" %4.0f m/s", s);
    std::printf("\n");
    for (const float h : heights) {
      std::printf("  %4.0f m         ", h);
      for (const float s : speeds) {
        Track t(true, {0, h, 0}, pitch);
        // Everything moving together, as a bike in flight does.
        for (engine::RigidBody* b : t.bike().object().get_components_in_children<engine::RigidBody>()) {
          if (!b->is_kinematic()) b->set_velocity({s, 0, 0});
        }
        t.hold(std::sqrt(2.0 * h / 9.81) + 3.0, {.accelerate = true});
        std::printf(" %8s", t.crashed() ? "X" : "ok");
      }
      std::printf("\n");
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::pair<std::string, void (*)()>> parts{
      {"drive", drive}, {"lean", lean}, {"air", air}, {"jump", jump}, {"landing", landing}};
  std::set<std::string> wanted;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (std::none_of(parts.begin(), parts.end(), [&](const auto& p) { return p.first == name; })) {
      std::fprintf(stderr, "usage: handling [drive|lean|air|jump|landing]...\n");
      return 2;
    }
    wanted.insert(name);
  }
  for (const auto& [name, run] : parts) {
    if (wanted.empty() || wanted.count(name)) run();
  }
  return 0;
}
