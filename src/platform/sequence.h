// Timed sequences: behaviour that spans time, written as C++20 coroutines.
//
//   Sequence MenuManager::mode1Finish() {
//     co_await wait_seconds(4.5f);
//     Finished();
//   }
//   ...
//   start_sequence("mode1Finish", mode1Finish());
//
// A sequence belongs to the component that starts it and ends with it (or
// when its object is hidden). Its first step runs inside the start call; each
// co_await hands control back to the frame loop until the wait is over:
//   wait_seconds(s)       game seconds (stands still at time scale 0)
//   wait_real_seconds(s)  real seconds (goes on at time scale 0)
//   next_frame()          the next frame's sequence step
//   end_of_frame()        after this frame's rendering
// A wait never ends in the frame it began (a zero wait lasts one frame).
// A member-function sequence may use `this` freely across waits: the
// component outlives its sequences. It must not keep raw pointers to other
// objects across a wait; it keeps handles or looks them up again.
#pragma once

#include "platform/scene.h"

#include <coroutine>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Scheduler;
class Log;

enum class WaitKind : std::uint8_t { none, game_seconds, real_seconds, next_frame, end_of_frame };

/// The return type of a timed sequence. Created suspended; a Sequence that
/// is never started is simply discarded.
class Sequence {
 public:
  struct promise_type {
    Scheduler* scheduler = nullptr;
    std::uint32_t record = 0;

    Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Sequence& operator=(Sequence&&) = delete;
  Sequence(const Sequence&) = delete;
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

 private:
  friend class Scheduler;
  explicit Sequence(Handle h) : handle_(h) {}
  Handle release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }
  Handle handle_;
};

/// What a sequence co_awaits. Made by the functions below.
struct Wait {
  WaitKind kind;
  double seconds = 0.0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const;
  void await_resume() const noexcept {}
};

inline Wait wait_seconds(double game_seconds) { return Wait{WaitKind::game_seconds, game_seconds}; }
inline Wait wait_real_seconds(double real_seconds) { return Wait{WaitKind::real_seconds, real_seconds}; }
inline Wait next_frame() { return Wait{WaitKind::next_frame}; }
inline Wait end_of_frame() { return Wait{WaitKind::end_of_frame}; }

/// Runs every timed sequence of a world. Owned by the World.
class Scheduler {
 public:
  explicit Scheduler(Log& log) : log_(log) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  /// Starts `sequence` for `owner` and runs its first step now.
  SequenceHandle start(Component& owner, std::string_view name, Sequence sequence);
  void stop(SequenceHandle handle);
  void stop(const Component& owner, std::string_view name);
  void stop_all(const Component& owner);
  bool running(SequenceHandle handle) const;
  std::size_t count(const Component& owner, std::string_view name) const;
  /// Running sequences in all.
  std::size_t size() const { return live_; }

  /// Tells the scheduler the frame number and clocks of the frame that just
  /// began; waits begun from now on count from these.
  void begin_frame(std::uint64_t frame, double game_time, double real_time);
  /// Resumes the sequences whose game-time, real-time or next-frame wait is
  /// over (frame step 5).
  void resume_due();
  /// Resumes the sequences that wait for the end of the frame (step 8).
  void resume_end_of_frame();
  /// Ends every sequence (the world is closing).
  void stop_everything();

  // Called by Wait::await_suspend and the promise.
  void wait(std::uint32_t record, WaitKind kind, double seconds);
  void report_exception(std::string_view what);

 private:
  struct Record {
    Sequence::Handle handle;
    const Component* owner = nullptr;
    std::string name;
    WaitKind kind = WaitKind::none;
    double wake = 0.0;
    std::uint64_t frame = 0;       // frame in which the wait began
    std::uint64_t eof_serial = 0;  // end-of-frame pass in which the wait began
    std::uint32_t generation = 1;
    bool in_use = false;
    bool running = false;
    bool cancelled = false;
  };

  void resume(std::uint32_t index);
  void finish(std::uint32_t index);
  void cancel(std::uint32_t index);

  Log& log_;
  std::vector<Record> records_{Record{}};  // record 0 is never used
  std::vector<std::uint32_t> free_;
  std::size_t live_ = 0;
  std::uint64_t frame_ = 0;
  double game_time_ = 0.0;
  double real_time_ = 0.0;
  std::uint64_t eof_serial_ = 1;
};

}  // namespace engine
