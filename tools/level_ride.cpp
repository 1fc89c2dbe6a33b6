// level-ride: rides one level headless, as `moto-ridge --level N` does, and
// prints what the bike did, so a designer can see where a line goes wrong.
//
//   level-ride N [--autopilot] [--hold CONTROLS] [--seconds S] [--trace DT]
//                [--resume CHECKPOINT] [--frame-time S] [--cap SPEED]
//                [--rider FIELD=VALUE]...
//
// --trace prints the bike every DT game seconds of riding (x, y, speed,
// pitch, in the air or not, the controls held); --resume starts from a stored
// checkpoint of that name; --rider tunes the demo rider (air_tolerance,
// wheelie_limit, nose_down_limit, look_ahead, ...); --cap lets go of the
// throttle above SPEED m/s, for a rider who takes it easier than the demo
// rider does. The last line says how
// the ride ended, how long it took and, after a crash, what the rider hit.
// Exit code 0 when the ride finished, 1 when it did not, 2 on a bad command.
#include "app/backends.h"
#include "app/direct_ride.h"
#include "app/ride_driver.h"
#include "content/resources.h"
#include "content/scenes.h"
#include "game_flow/checkpoint_keys.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/store.h"
#include "platform/world.h"
#include "ride/demo_rider.h"
#include "ride/motorcycle_controller.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Settings {
  int level = 0;
  bool autopilot = false;
  std::vector<std::string> hold;
  float seconds = 150.0f;
  std::optional<float> trace;
  std::string resume;
  std::optional<float> frame_time;
  std::optional<float> cap;
  std::map<std::string, float> rider;
};

int usage() {
  std::fputs(
      "usage: level-ride N [--autopilot] [--hold CONTROLS] [--seconds S] [--trace DT]\n"
      "                    [--resume CHECKPOINT] [--frame-time S] [--cap SPEED]\n"
      "                    [--rider FIELD=VALUE]...\n",
      stderr);
  return 2;
}

std::optional<Settings> parse(int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  Settings s;
  char* end = nullptr;
  s.level = static_cast<int>(std::strtol(argv[1], &end, 10));
  if (*end != '\0' || s.level < 1) return std::nullopt;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--autopilot") {
      s.autopilot = true;
    } else if (arg == "--hold" && has_value) {
      std::stringstream list(argv[++i]);
      for (std::string name; std::getline(list, name, ',');) s.hold.push_back(name);
    } else if (arg == "--seconds" && has_value) {
      s.seconds = std::strtof(argv[++i], nullptr);
    } else if (arg == "--trace" && has_value) {
      s.trace = std::strtof(argv[++i], nullptr);
    } else if (arg == "--resume" && has_value) {
      s.resume = argv[++i];
    } else if (arg == "--cap" && has_value) {
      s.cap = std::strtof(argv[++i], nullptr);
    } else if (arg == "--frame-time" && has_value) {
      s.frame_time = std::strtof(argv[++i], nullptr);
    } else if (arg == "--rider" && has_value) {
      const std::string pair = argv[++i];
      const auto eq = pair.find('=');
      if (eq == std::string::npos) return std::nullopt;
      s.rider[pair.substr(0, eq)] = std::strtof(pair.c_str() + eq + 1, nullptr);
    } else {
      return std::nullopt;
    }
  }
  return s;
}

// The demo rider's tunable fields, by the names --rider takes.
float* rider_field(DemoRider& rider, const std::string& name) {
  if (name == "air_tolerance") return &rider.air_tolerance;
  if (name == "wheelie_limit") return &rider.wheelie_limit;
  if (name == "nose_down_limit") return &rider.nose_down_limit;
  if (name == "look_ahead") return &rider.look_ahead;
  if (name == "landing_reach") return &rider.landing_reach;
  if (name == "landing_max_pitch") return &rider.landing_max_pitch;
  if (name == "hop_lead") return &rider.hop_lead;
  if (name == "speed_margin") return &rider.speed_margin;
  if (name == "read_reach") return &rider.read_reach;
  if (name == "read_interval") return &rider.read_interval;
  return nullptr;
}

void trace_line(const app::RideDriver& ride, const Motorcycle_Controller& bike, const DemoRider* rider) {
  if (!bike.body) return;
  const engine::RigidBody& frame = *bike.body;
  const engine::Vec3 p = frame.position();
  const engine::Vec3 v = frame.velocity();
  const engine::Vec3 along = frame.object().rotation() * engine::Vec3(1, 0, 0);
  const float pitch = std::atan2(along.y, along.x) * 180.0f / 3.14159265f;
  std::printf("t %6.2f  x %7.2f  y %6.2f  v %5.2f (%6.2f %6.2f)  pitch %6.1f  %s %s%s%s%s", ride.ride_time(), p.x, p.y,
              glm::length(v), v.x, v.y, pitch, bike.inAir ? "air   " : "ground", bike.accelerate ? "A" : "-",
              bike.brake ? "B" : "-", bike.left ? "<" : "-", bike.right ? ">" : "-");
  // What the demo rider aims for at the next jump, when it holds back.
  if (rider && rider->target_speed() != DemoRider::kFlatOut) std::printf("  aim %5.2f", rider->target_speed());
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Settings> parsed = parse(argc, argv);
  if (!parsed) return usage();
  const Settings& s = *parsed;

  engine::Log log;
  log.set_echo(false);
  engine::WorldConfig config;
  config.virtual_clock = true;
  if (s.frame_time) config.frame_time = *s.frame_time;
  engine::World world(config, &log);
  auto file = std::make_unique<engine::MemoryStoreFile>();
  if (!s.resume.empty()) {
    file->values[checkpoint_keys::name(s.level)] = s.resume;
    file->values[checkpoint_keys::time(s.level)] = 10.0f;
  }
  world.set_store(std::make_unique<engine::Store>(std::move(file), log));
  if (!app::install_backends(world, app::BackendOptions{.headless = true})) return 1;
  world.scene().set_scene_list(content::scene_list());
  content::register_resources(world);

  DemoRider* pilot = nullptr;
  if (s.autopilot) {
    app::add_autopilot(world);
    pilot = world.scene().find("Autopilot")->get_component<DemoRider>();
    if (DemoRider* rider = pilot) {
      for (const auto& [name, value] : s.rider) {
        float* field = rider_field(*rider, name);
        if (!field) {
          std::fprintf(stderr, "level-ride: the demo rider has no field \"%s\"\n", name.c_str());
          return 2;
        }
        *field = value;
      }
    }
  }
  app::RideDriver ride(world, app::RideSettings{std::to_string(s.level), s.hold, s.seconds});
  ride.attach();
  double next_trace = 0.0;
  const std::string checkpoint_key = checkpoint_keys::name(s.level);
  std::string checkpoint = s.resume;
  world.add_frame_hook([&] {
    Motorcycle_Controller* bike = Motorcycle_Controller::Instance.get();
    // The frame hooks run before the physics steps and the demo rider after
    // them, so this holds for the steps of the frame.
    if (s.cap && bike && bike->body && glm::length(bike->body->velocity()) > *s.cap) bike->accelerate = false;
    if (const std::string now = world.store().get_string(checkpoint_key); now != checkpoint) {
      checkpoint = now;
      std::printf("checkpoint %s at %.2f s\n", now.c_str(), ride.ride_time());
    }
    if (!s.trace || !bike || ride.ride_time() <= 0.0 || ride.ride_time() < next_trace) return;
    next_trace += static_cast<double>(*s.trace);
    trace_line(ride, *bike, pilot);
  });
  app::start_level(world, s.level);
  // A level that does not load never starts a ride; the frame budget (the
  // ride plus the loader's count-down, with room to spare) ends the run.
  const double frames = (static_cast<double>(s.seconds) + 30.0) / static_cast<double>(config.frame_time);
  world.run(static_cast<std::uint64_t>(frames));

  for (const engine::LogLine& line : log.lines()) {
    if (line.level == engine::LogLevel::error || line.text.find("Crashed with") != std::string::npos ||
        line.text.find("not loaded") != std::string::npos) {
      std::printf("log: %s\n", line.text.c_str());
    }
  }
  std::printf("%s\n", ride.report().c_str());
  return ride.finished() && !ride.crashed() ? 0 : 1;
}
