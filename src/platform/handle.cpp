/*
 * Gives each Tracked object a slot in one shared table and turns handles back into pointers.
 * Construction reuses a freed slot or appends one, and retiring frees it. Free slots form a list
 * through `next_free`, ended by 0.
 */
#include "platform/handle.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
  Tracked* target = nullptr;
  std::uint32_t generation = 1;
  std::uint32_t next_free = 0;
};

struct Table {
  std::vector<Slot> slots{Slot{}};  // slot 0 is the null handle
  std::uint32_t free_head = 0;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

Tracked::Tracked() {
  Table& t = table();
  std::uint32_t index = t.free_head;
  if (index != 0) {
    t.free_head = t.slots[index].next_free;
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.push_back(Slot{});
  }
  Slot& slot = t.slots[index];
  slot.target = this;
  id_ = HandleId{index, slot.generation};
}

Tracked::~Tracked() { retire_handle(); }

void Tracked::retire_handle() {
  // The destructor calls this again after an early retirement; a second pass would put the slot on
  // the free list twice.
  if (retired_) return;
  retired_ = true;
  Table& t = table();
  Slot& slot = t.slots[id_.index];
  slot.target = nullptr;
  // A handle {5, 1} stops matching once slot 5 moves to generation 2.
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;  // never hand out generation 0
  slot.next_free = t.free_head;
  t.free_head = id_.index;
}

Tracked* Tracked::resolve(HandleId id) {
  if (id.index == 0) return nullptr;
  const Table& t = table();
  if (id.index >= t.slots.size()) return nullptr;
  const Slot& slot = t.slots[id.index];
  return slot.generation == id.generation ? slot.target : nullptr;
}

}  // namespace engine
