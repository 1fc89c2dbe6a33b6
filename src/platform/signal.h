// Signals: how a lower layer tells whoever listens that something happened,
// without knowing who that is. Calls go down, signals go up: the bike raises
// "crashed" and the game flow, which connected to it, decides what follows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

/// A list of callbacks taking `Args`, called in the order they were added.
/// Main thread only. The signal owns copies of its callbacks; a callback
/// that captures a component should hold a `Ref` to it (or be cleared with
/// it), since the signal may outlive what it calls.
template <class... Args>
class Signal {
 public:
  using Callback = std::function<void(Args...)>;

  /// Adds `callback`; returns an id that `remove` takes.
  std::uint64_t add(Callback callback) {
    callbacks_.push_back(Entry{++last_id_, std::move(callback)});
    return last_id_;
  }
  /// Removes the callback that `add` returned `id` for; false if it is gone.
  bool remove(std::uint64_t id) {
    for (auto it = callbacks_.begin(); it != callbacks_.end(); ++it) {
      if (it->id == id) {
        callbacks_.erase(it);
        return true;
      }
    }
    return false;
  }
  void clear() { callbacks_.clear(); }
  std::size_t size() const { return callbacks_.size(); }
  bool empty() const { return callbacks_.empty(); }

  /// Calls every callback with `args`, at once, inside this call. Callbacks
  /// added or cleared meanwhile take effect from the next call (a click that
  /// rewires its own button calls the old wiring to the end).
  void invoke(Args... args) const {
    const std::vector<Entry> callbacks = callbacks_;
    for (const Entry& e : callbacks) {
      if (e.callback) e.callback(args...);
    }
  }

 private:
  struct Entry {
    std::uint64_t id;
    Callback callback;
  };
  std::vector<Entry> callbacks_;
  std::uint64_t last_id_ = 0;
};

}  // namespace engine
