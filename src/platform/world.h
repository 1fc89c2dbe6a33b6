// The world: one running game. Owns the scene, the clocks, the timed
// sequences, input, the store, the log, the random generator, the device and
// the installed backends (physics, audio, rendering, UI, window), and runs the
// frame loop.
//
// One frame, in order:
//   1. input is polled (window events, then systems' frame_begin: UI pointers)
//   2. physics steps while the scaled time owes one (0.02 s each, at most
//      Time::kMaxFixedSteps): components' fixed_update, then each system's
//      physics_step (the world steps and delivers its contacts)
//   3. start() of components enabled since the last frame
//   4. update() of every component
//   5. timed sequences whose wait is over
//   6. late_update() of every component, then systems' frame_late
//      (particles, audio, UI layout)
//   7. systems' render, then the window presents
//   8. timed sequences waiting for the end of the frame
//   9. destructions that are due, then a scene load that was asked for
#pragma once

#include "platform/assert.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/main_thread.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/store.h"
#include "platform/time.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace engine {

class PhysicsWorld;
class AudioSystem;
class ParticleSystem;
class Renderer;
class Ui;
class Window;

/// A facility that takes part in the frame loop. Installed into a world,
/// which owns it and calls its hooks in install order.
class System {
 public:
  virtual ~System() = default;
  virtual void frame_begin() {}               ///< step 1, after input was polled
  virtual void physics_step(float /*dt*/) {}  ///< step 2, after fixed_update hooks
  virtual void frame_late() {}                ///< step 6, after late_update hooks
  virtual void render() {}                    ///< step 7
  virtual void frame_end() {}                 ///< after step 9
};

/// Where frame times come from: the real clock in a window, a fixed virtual
/// step headless (so every headless run repeats exactly).
struct WorldConfig {
  bool virtual_clock = true;        ///< advance by frame_time instead of measuring
  float frame_time = 1.0f / 60.0f;  ///< seconds per frame on the virtual clock
  std::uint64_t seed = 0;           ///< the random generator's seed
  std::filesystem::path data_dir;   ///< store, log and analytics record; empty: none
};

class World {
 public:
  /// A world without store or backends. `log`, if given, is used instead of
  /// a world-owned one and must outlive the world.
  explicit World(WorldConfig config = {}, Log* log = nullptr);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  const WorldConfig& config() const { return config_; }

  Scene& scene() { return *scene_; }
  Time& time() { return time_; }
  Input& input() { return input_; }
  Log& log() { return *log_; }
  Random& random() { return random_; }
  Device& device() { return *device_; }
  Scheduler& sequences() { return *scheduler_; }
  Resources& resources() { return resources_; }
  MainThreadQueue& main_thread() { return *main_thread_; }
  std::shared_ptr<MainThreadQueue> main_thread_shared() { return main_thread_; }

  /// The store; asserts that one was set.
  Store& store();
  bool has_store() const { return store_ != nullptr; }
  void set_store(std::unique_ptr<Store> store);

  // --- Backends ------------------------------------------------------------
  /// Installs a system; the world owns it and calls its hooks in install
  /// order. Returns it for convenience. A facility that others look up (the
  /// physics, the renderer, ...: its interface names itself ServiceInterface)
  /// is installed with install_service instead, or nobody would find it.
  template <class T>
  T& install(std::unique_ptr<T> system) {
    static_assert(
        !requires { typename T::ServiceInterface; },
        "a facility is installed with install_service<Interface>, so that the world finds it");
    return adopt(std::move(system));
  }

  // --- Services ------------------------------------------------------------
  // One registry finds every facility and outside service by the interface
  // that game code asks for (the physics world, the audio system, the
  // renderer, the UI, the window, the analytics services, the ad network).
  // A backend is registered under its interface by whoever installs it; one
  // service per interface, and a later registration replaces the earlier one
  // (a test installs a fake over the real thing).

  /// Installs `service` as the world's `Interface`; the world owns it and
  /// destroys it with its systems, in reverse install order. A service that
  /// is a System (physics, audio, the renderer) takes part in the frame loop
  /// at its place in the install order. Returns it.
  template <class Interface, class Service>
  Service& install_service(std::unique_ptr<Service> service) {
    static_assert(std::is_base_of_v<Interface, Service>, "a service implements the interface it is installed as");
    Service& ref = *service;
    if constexpr (std::is_base_of_v<System, Service>) {
      adopt(std::move(service));
    } else {
      adopt(std::make_unique<OwnedService<Interface>>(std::move(service)));
    }
    provide<Interface>(ref);
    return ref;
  }
  /// Registers `service`, owned elsewhere, as the world's `Interface`. It
  /// must stay alive until the world ends or `withdraw<Interface>()`. Its
  /// System hooks, if it has any, are not called.
  template <class Interface>
  void provide(Interface& service) {
    const std::size_t slot = service_slot<Interface>();
    if (slot >= services_.size()) services_.resize(slot + 1, nullptr);
    services_[slot] = &service;
  }
  /// Forgets the world's `Interface`, if `service` is still the one registered.
  template <class Interface>
  void withdraw(const Interface& service) {
    const std::size_t slot = service_slot<Interface>();
    if (slot < services_.size() && services_[slot] == &service) services_[slot] = nullptr;
  }
  /// The world's `Interface`, or nullptr if none is registered. Valid until
  /// the world ends or the service is replaced; do not keep it across frames.
  template <class Interface>
  Interface* find() const {
    const std::size_t slot = service_slot<Interface>();
    return slot < services_.size() ? static_cast<Interface*>(services_[slot]) : nullptr;
  }

  /// The installed facilities (found in the registry); each asserts that
  /// one is installed.
  PhysicsWorld& physics() { return required<PhysicsWorld>(); }
  AudioSystem& audio() { return required<AudioSystem>(); }
  ParticleSystem& particles() { return required<ParticleSystem>(); }
  Renderer& renderer() { return required<Renderer>(); }
  Ui& ui() { return required<Ui>(); }
  bool has_physics() const { return find<PhysicsWorld>() != nullptr; }
  bool has_audio() const { return find<AudioSystem>() != nullptr; }
  bool has_ui() const { return find<Ui>() != nullptr; }
  bool has_particles() const { return find<ParticleSystem>() != nullptr; }
  bool has_renderer() const { return find<Renderer>() != nullptr; }
  /// The window, or nullptr when headless.
  Window* window() const { return find<Window>(); }

  // --- Running ---------------------------------------------------------------
  /// Runs one frame (all nine steps).
  void run_frame();
  /// Runs frames until quit is asked for, or `max_frames` have run (0: no
  /// limit). Returns the number of frames run.
  std::uint64_t run(std::uint64_t max_frames = 0);
  void request_quit() { quit_ = true; }
  bool quit_requested() const { return quit_; }

  /// Extra work at the start of every frame, after input (the script runner,
  /// the autopilot). Called in the order added.
  void add_frame_hook(std::function<void()> hook) { frame_hooks_.push_back(std::move(hook)); }
  /// While set, each frame's time (real seconds, capped as always) comes
  /// from `clock` instead of the world's own clock: a replay plays the frames
  /// it recorded, at their pace. An empty function gives the world's clock
  /// back. The real clock goes on measuring meanwhile, so the first frame
  /// after is not one long frame.
  void set_frame_clock(std::function<float()> clock) { frame_clock_ = std::move(clock); }
  bool has_frame_clock() const { return static_cast<bool>(frame_clock_); }

  /// Extra work after all of the frame's game work, just before it is drawn
  /// (what must see a quit asked for during this frame). In the order added.
  void add_before_draw_hook(std::function<void()> hook) { before_draw_hooks_.push_back(std::move(hook)); }

 private:
  template <class Interface>
  class OwnedService final : public System {
   public:
    explicit OwnedService(std::unique_ptr<Interface> service) : service_(std::move(service)) {}

   private:
    std::unique_ptr<Interface> service_;
  };

  template <class T>
  T& adopt(std::unique_ptr<T> system) {
    T& ref = *system;
    systems_.push_back(std::move(system));
    register_system(ref);
    return ref;
  }

  // An interface's place in every world's registry, handed out the first
  // time the interface is named. Lookups sit on hot paths (every physics
  // call of a component finds the physics), so they index a vector; and
  // interfaces only declared here can be looked up.
  static std::size_t next_service_slot();
  template <class Interface>
  static std::size_t service_slot() {
    static const std::size_t slot = next_service_slot();
    return slot;
  }
  template <class Interface>
  Interface& required() const {
    Interface* service = find<Interface>();
    MR_ASSERT(service != nullptr);
    return *service;
  }

  void register_system(System& s);
  float next_frame_time();

  WorldConfig config_;
  std::unique_ptr<Log> owned_log_;
  Log* log_;
  std::shared_ptr<MainThreadQueue> main_thread_;
  std::unique_ptr<Device> device_;
  Time time_;
  Input input_;
  Random random_;
  Resources resources_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<System*> hook_systems_;
  std::vector<std::function<void()>> frame_hooks_;
  std::vector<std::function<void()>> before_draw_hooks_;
  std::function<float()> frame_clock_;
  std::vector<void*> services_;  // by service_slot(); null: none
  bool quit_ = false;
  std::int64_t last_clock_ns_ = -1;
};

}  // namespace engine
