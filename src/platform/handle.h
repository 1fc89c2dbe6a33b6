// Weak, generational handles to everything the engine can destroy.
//
// Every engine-owned thing (scene objects, components, and through them
// bodies, UI nodes and audio sources) registers itself in one process-wide
// table of slots. A handle is a slot index plus the slot's generation at the
// time the handle was taken; when the thing is destroyed the slot's generation
// moves on, so every handle to it tests false from then on, even if the slot
// is reused. Index 0 is never used: a default handle is null.
//
// The table lives for the whole process, so a handle taken in one engine (a
// test, a scene) tests false in the next one rather than dangling. It is
// touched only from the main thread.
#pragma once

#include "platform/assert.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

/// Index and generation of one slot. Cheap to copy; compares by value.
struct HandleId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  friend bool operator==(HandleId, HandleId) = default;
};

/// Base of everything a handle can point at. Registers on construction and
/// retires its slot on destruction. Not copyable: identity is the point.
class Tracked {
 public:
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

  /// This thing's slot; stays the same for its lifetime.
  HandleId handle_id() const { return id_; }

  /// Resolves a handle to the live thing, or nullptr if it is gone.
  static Tracked* resolve(HandleId id);

 protected:
  Tracked();
  virtual ~Tracked();

  /// Makes every handle to this thing test false now, before its destructor
  /// runs (the scene retires objects before tearing them down). Idempotent.
  void retire_handle();

 private:
  HandleId id_;
  bool retired_ = false;
};

/// A weak reference to a T (an Object or a Component type). Tests false once
/// its target is destroyed. Never keeps anything alive.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : id_(target ? static_cast<const Tracked*>(target)->handle_id() : HandleId{}) {}
  Ref(T& target) : Ref(&target) {}
  template <class U>
  requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.get()) {}

  /// The target, or nullptr if none was set or it has been destroyed.
  T* get() const { return static_cast<T*>(Tracked::resolve(id_)); }
  explicit operator bool() const { return get() != nullptr; }

  /// The target; asserts that it is alive.
  T* operator->() const {
    T* t = get();
    MR_ASSERT(t != nullptr);
    return t;
  }
  T& operator*() const { return *operator->(); }

  void reset() { id_ = {}; }
  HandleId id() const { return id_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  HandleId id_;
};

}  // namespace engine
