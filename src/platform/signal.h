// Signals: how a lower layer tells whoever listens that something happened,
// without knowing who that is. Calls go down, signals go up: the bike raises
// "crashed" and the game flow, which connected to it, decides what follows.
#pragma once

#include <cstddef>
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

  void add(Callback callback) { callbacks_.push_back(std::move(callback)); }
  void clear() { callbacks_.clear(); }
  std::size_t size() const { return callbacks_.size(); }
  bool empty() const { return callbacks_.empty(); }

  /// Calls every callback with `args`, at once, inside this call. Callbacks
  /// added or cleared meanwhile take effect from the next call (a click that
  /// rewires its own button calls the old wiring to the end).
  void invoke(Args... args) const {
    const std::vector<Callback> callbacks = callbacks_;
    for (const Callback& c : callbacks) {
      if (c) c(args...);
    }
  }

 private:
  std::vector<Callback> callbacks_;
};

}  // namespace engine
