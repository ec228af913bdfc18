#include "replace_pending.h"

#include <atomic>

namespace kalvo {
namespace {

// A fixed table of lock-free slots: a handler may run between any two
// instructions of the code that fills it, and may neither lock nor allocate.
constexpr int kSlots = 16;
std::atomic<const char*> g_slots[kSlots];
static_assert(std::atomic<const char*>::is_always_lock_free);

}  // namespace

bool pending_add(const char* name) {
  for (std::atomic<const char*>& slot : g_slots) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, name)) return true;
  }
  return false;
}

void pending_drop(const char* name) {
  for (std::atomic<const char*>& slot : g_slots) {
    const char* mine = name;
    if (slot.compare_exchange_strong(mine, nullptr)) return;
  }
}

void pending_for_each(void (*remove)(const char* name)) {
  for (std::atomic<const char*>& slot : g_slots)
    if (const char* name = slot.load()) remove(name);
}

}  // namespace kalvo
