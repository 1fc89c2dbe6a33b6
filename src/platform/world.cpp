#include "platform/world.h"

#include "platform/window.h"

#include <atomic>
#include <chrono>

namespace engine {

World::World(WorldConfig config, Log* log)
    : config_(std::move(config)),
      owned_log_(log ? nullptr : std::make_unique<Log>()),
      log_(log ? log : owned_log_.get()),
      main_thread_(std::make_shared<MainThreadQueue>()),
      device_(std::make_unique<Device>(*log_, main_thread_)),
      random_(config_.seed),
      scheduler_(std::make_unique<Scheduler>(*log_)),
      scene_(std::make_unique<Scene>(*this)) {
  device_->set_quit_handler([this] { request_quit(); });
}

World::~World() {
  // Components first (they release bodies, sources and UI nodes while the
  // backends still exist), then sequences, then the backends in reverse.
  scene_->destroy_all_now();
  scheduler_->stop_everything();
  scene_.reset();
  scheduler_.reset();
  hook_systems_.clear();
  services_.clear();
  while (!systems_.empty()) systems_.pop_back();
  store_.reset();
}

Store& World::store() {
  MR_ASSERT(store_ != nullptr);
  return *store_;
}

void World::set_store(std::unique_ptr<Store> store) { store_ = std::move(store); }

std::size_t World::next_service_slot() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

void World::register_system(System& s) { hook_systems_.push_back(&s); }

float World::next_frame_time() {
  float dt = config_.frame_time;
  if (!config_.virtual_clock) {
    const auto now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    if (last_clock_ns_ >= 0) dt = static_cast<float>(now - last_clock_ns_) * 1e-9f;
    last_clock_ns_ = now;
  }
  return frame_clock_ ? frame_clock_() : dt;
}

void World::run_frame() {
  // 1. Input, and the work handed over from other threads.
  const int steps = time_.begin_frame(next_frame_time());
  log_->set_frame(time_.frame());
  scheduler_->begin_frame(time_.frame(), time_.time(), time_.real_time());
  if (Window* window = this->window()) window->poll_events(input_);
  main_thread_->drain();
  for (auto& hook : frame_hooks_) hook();
  for (System* s : hook_systems_) s->frame_begin();

  // 2. Physics steps.
  time_.set_in_fixed_step(true);
  for (int i = 0; i < steps; ++i) {
    time_.count_fixed_step();
    scene_->run_fixed_updates();
    for (System* s : hook_systems_) s->physics_step(Time::kFixedStep);
  }
  time_.set_in_fixed_step(false);

  // 3 and 4. First-frame hooks, then every per-frame hook.
  scene_->run_starts();
  scene_->run_updates();

  // 5. Timed sequences whose wait is over.
  scheduler_->resume_due();

  // 6. After-frame hooks, then the late work of the systems.
  scene_->run_late_updates();
  for (System* s : hook_systems_) s->frame_late();

  // 7. Drawing.
  for (auto& hook : before_draw_hooks_) hook();
  for (System* s : hook_systems_) s->render();
  if (Window* window = this->window()) window->present();

  // 8. Sequences waiting for the end of the frame.
  scheduler_->resume_end_of_frame();

  // 9. Destructions and a scene load.
  scene_->flush(time_.time());
  for (System* s : hook_systems_) s->frame_end();
  input_.end_frame();
}

std::uint64_t World::run(std::uint64_t max_frames) {
  std::uint64_t frames = 0;
  while (!quit_ && (max_frames == 0 || frames < max_frames)) {
    run_frame();
    ++frames;
  }
  return frames;
}

}  // namespace engine
