/*
 * Runs coroutines out of a table of reusable records. start() takes over the coroutine frame, ties
 * its promise to a record and runs the first step; a co_await then reaches wait(), which notes the
 * kind of wait and its deadline before control falls back into resume(). The frame loop must call
 * begin_frame() before resume_due(), so that waits are judged against the current clocks.
 * Completion, an exception and a stop all end in finish(), which frees the record and raises its
 * generation so that old handles no longer match.
 */
#include "platform/sequence.h"

#include "platform/log.h"

#include <exception>

namespace engine {

void Sequence::promise_type::unhandled_exception() {
  // No exception may cross the frame loop: the sequence ends here with one
  // log line and the game goes on.
  std::string what = "unknown exception";
  // Rethrowing the exception in flight recovers its type: a std::exception supplies its message,
  // anything else keeps the default text.
  try {
    throw;
  } catch (const std::exception& e) { what = e.what(); } catch (...) {
  }
  if (scheduler) scheduler->report_exception(what);
}

// The coroutine is already suspended here, so this only records the wait; returning void hands
// control back to Scheduler::resume().
void Wait::await_suspend(Sequence::Handle h) const {
  auto& promise = h.promise();
  MR_ASSERT(promise.scheduler != nullptr);
  promise.scheduler->wait(promise.record, kind, seconds);
}

Scheduler::~Scheduler() { stop_everything(); }

SequenceHandle Scheduler::start(Component& owner, std::string_view name, Sequence sequence) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(records_.size());
    records_.push_back(Record{});
  }
  Record& r = records_[index];
  r.handle = sequence.release();
  r.owner = &owner;
  r.name = name;
  r.kind = WaitKind::none;
  r.in_use = true;
  r.running = false;
  r.cancelled = false;
  r.handle.promise().scheduler = this;
  r.handle.promise().record = index;
  ++live_;
  // Taken before the first step: if the sequence ends within it, finish() moves the generation on,
  // say from 1 to 2, and the returned handle {index, 1} reads as not running.
  const SequenceHandle handle{index, r.generation};
  resume(index);
  return handle;
}

// At game time 10.0 a wait of 4.5 game seconds gets wake 14.5. The frame number and end-of-frame
// serial are stored too, so the pass that is under way does not resume the wait it has just seen
// begin.
void Scheduler::wait(std::uint32_t index, WaitKind kind, double seconds) {
  Record& r = records_[index];
  r.kind = kind;
  r.frame = frame_;
  r.eof_serial = eof_serial_;
  switch (kind) {
    case WaitKind::game_seconds: r.wake = game_time_ + seconds; break;
    case WaitKind::real_seconds: r.wake = real_time_ + seconds; break;
    default: r.wake = 0.0; break;
  }
}

void Scheduler::resume(std::uint32_t index) {
  // While this is set, cancel() only marks the record, because destroying a coroutine frame that
  // is still executing is undefined behaviour.
  records_[index].running = true;
  records_[index].kind = WaitKind::none;
  records_[index].handle.resume();
  // The records may have grown while the sequence ran: index again.
  Record& r = records_[index];
  r.running = false;
  if (r.cancelled || r.handle.done()) finish(index);
}

void Scheduler::finish(std::uint32_t index) {
  Record& r = records_[index];
  Sequence::Handle h = r.handle;
  r.handle = {};
  r.owner = nullptr;
  r.name.clear();
  r.in_use = false;
  r.cancelled = false;
  r.kind = WaitKind::none;
  ++r.generation;
  // Generation 0 is skipped when the counter wraps, so no record ever carries it.
  if (r.generation == 0) r.generation = 1;
  free_.push_back(index);
  --live_;
  // Destroying the frame runs the destructors of its locals, which may stop
  // other sequences; the record is already free by then.
  if (h) h.destroy();
}

void Scheduler::cancel(std::uint32_t index) {
  Record& r = records_[index];
  if (!r.in_use) return;
  if (r.running) {
    r.cancelled = true;  // ends when it next waits
  } else {
    finish(index);
  }
}

void Scheduler::stop(SequenceHandle handle) {
  if (running(handle)) cancel(handle.index);
}

void Scheduler::stop(const Component& owner, std::string_view name) {
  for (std::uint32_t i = 1; i < records_.size(); ++i) {
    const Record& r = records_[i];
    if (r.in_use && !r.cancelled && r.owner == &owner && r.name == name) cancel(i);
  }
}

void Scheduler::stop_all(const Component& owner) {
  for (std::uint32_t i = 1; i < records_.size(); ++i) {
    const Record& r = records_[i];
    if (r.in_use && !r.cancelled && r.owner == &owner) cancel(i);
  }
}

// A record can be reused, so the index alone proves nothing; the generation must match as well. A
// cancelled sequence counts as stopped even while its current step is still running.
bool Scheduler::running(SequenceHandle handle) const {
  if (handle.index == 0 || handle.index >= records_.size()) return false;
  const Record& r = records_[handle.index];
  return r.in_use && !r.cancelled && r.generation == handle.generation;
}

std::size_t Scheduler::count(const Component& owner, std::string_view name) const {
  std::size_t n = 0;
  for (std::uint32_t i = 1; i < records_.size(); ++i) {
    const Record& r = records_[i];
    if (r.in_use && !r.cancelled && r.owner == &owner && r.name == name) ++n;
  }
  return n;
}

void Scheduler::report_exception(std::string_view what) {
  log_.error("a timed sequence ended with an exception: {}", what);
}

void Scheduler::begin_frame(std::uint64_t frame, double game_time, double real_time) {
  frame_ = frame;
  game_time_ = game_time;
  real_time_ = real_time;
}

void Scheduler::resume_due() {
  const std::uint64_t frame = frame_;
  const double game_time = game_time_;
  const double real_time = real_time_;
  // Records added during the pass lie beyond this end. A sequence started into a reused slot is
  // held back by the frame check below.
  const std::size_t end = records_.size();
  for (std::uint32_t i = 1; i < end; ++i) {
    const Record& r = records_[i];
    if (!r.in_use || r.running || r.cancelled || r.frame >= frame) continue;
    bool due = false;
    switch (r.kind) {
      case WaitKind::game_seconds: due = game_time >= r.wake; break;
      case WaitKind::real_seconds: due = real_time >= r.wake; break;
      case WaitKind::next_frame: due = true; break;
      case WaitKind::none:
      case WaitKind::end_of_frame: break;
    }
    if (due) resume(i);
  }
}

void Scheduler::resume_end_of_frame() {
  // The serial goes from 1 to 2 on the first pass: waits stamped 1 resume, while one begun during
  // the pass is stamped 2 and stays until the next pass.
  const std::uint64_t serial = ++eof_serial_;
  const std::size_t end = records_.size();
  for (std::uint32_t i = 1; i < end; ++i) {
    const Record& r = records_[i];
    if (!r.in_use || r.running || r.cancelled || r.kind != WaitKind::end_of_frame) continue;
    if (r.eof_serial >= serial) continue;
    resume(i);
  }
}

void Scheduler::stop_everything() {
  for (std::uint32_t i = 1; i < records_.size(); ++i) {
    if (records_[i].in_use && !records_[i].running) finish(i);
  }
}

}  // namespace engine
