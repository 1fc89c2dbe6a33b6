// Hand-over of work from background threads to the main thread.
//
// Outside services (the analytics dependency check) finish their work on
// threads of their own; nothing of the game may be touched there. They post
// a task here instead, and the frame loop runs every posted task on the main
// thread at the start of the next frame, in the order they were posted.
#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class MainThreadQueue {
 public:
  MainThreadQueue() : main_(std::this_thread::get_id()) {}

  /// Queues `task` for the main thread. Safe from any thread.
  void post(std::function<void()> task);

  /// Runs every task queued so far; tasks posted while draining wait for the
  /// next drain. Main thread only.
  void drain();

  /// Number of tasks waiting. Safe from any thread.
  std::size_t pending() const;

  /// True on the thread that created the queue (the main thread).
  bool on_main_thread() const { return std::this_thread::get_id() == main_; }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
  std::thread::id main_;
};

}  // namespace engine
