/*
 * Swaps the shared list out under the mutex and runs the tasks unlocked, so a task may itself post
 * without deadlocking or growing the batch being run.
 */
#include "platform/main_thread.h"

#include "platform/assert.h"

namespace engine {

void MainThreadQueue::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
}

void MainThreadQueue::drain() {
  MR_ASSERT(on_main_thread());
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    if (tasks_.empty()) return;
    batch.swap(tasks_);
  }
  for (auto& task : batch) task();
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return tasks_.size();
}

}  // namespace engine
