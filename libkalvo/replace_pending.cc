/*
 * Keeps pointers to names of temporary files in static tables, which pending_for_each walks to
 * hand each name to a callback. A single name takes a slot of one table; a PendingList takes a
 * slot of the other and chains its names in chunks. Names are not copied, so a buffer must outlive
 * its entry.
 */
#include "replace_pending.h"

#include <atomic>
#include <new>

namespace kalvo {
namespace {

// A fixed table of lock-free slots: a handler may run between any two
// instructions of the code that fills it, and may neither lock nor allocate.
constexpr int kSlots = 16;
std::atomic<const char*> g_slots[kSlots];
static_assert(std::atomic<const char*>::is_always_lock_free);
std::atomic<PendingList*> g_lists[kSlots];

}  // namespace

bool pending_add(const char* name) {
  for (std::atomic<const char*>& slot : g_slots) {
    // Reset for each slot: a failed exchange overwrites it with what the slot holds.
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, name)) return true;
  }
  return false;
}

// Matches the pointer, not the text: pass the buffer that was added.
void pending_drop(const char* name) {
  for (std::atomic<const char*>& slot : g_slots) {
    const char* mine = name;
    if (slot.compare_exchange_strong(mine, nullptr)) return;
  }
}

bool pending_add_list(PendingList* list) {
  for (std::atomic<PendingList*>& slot : g_lists) {
    PendingList* empty = nullptr;
    if (slot.compare_exchange_strong(empty, list)) return true;
  }
  return false;
}

void pending_drop_list(PendingList* list) {
  for (std::atomic<PendingList*>& slot : g_lists) {
    PendingList* mine = list;
    if (slot.compare_exchange_strong(mine, nullptr)) return;
  }
}

bool pending_list_add(PendingList* head, const char* name) {
  // used counts only the last chunk's names: once full, the next name goes to slot 0 of a new
  // chunk and used becomes 1.
  if (head->used == PendingList::kNames) {
    auto* chunk = new (std::nothrow) PendingList;
    if (chunk == nullptr) return false;
    head->last->next.store(chunk);
    head->last = chunk;
    head->used = 0;
  }
  head->last->names[head->used++].store(name);
  return true;
}

void pending_list_free(PendingList* head) {
  // Detached before the deletes, so that a walk started by a signal meanwhile finds no freed
  // chunk.
  PendingList* chunk = head->next.exchange(nullptr);
  while (chunk != nullptr) {
    PendingList* next = chunk->next.load();
    delete chunk;
    chunk = next;
  }
  head->last = head;
  head->used = 0;
}

void pending_for_each(void (*remove)(const char* name)) {
  // Drops leave gaps, so an empty slot does not end the scan.
  for (std::atomic<const char*>& slot : g_slots)
    if (const char* name = slot.load()) remove(name);
  for (std::atomic<PendingList*>& slot : g_lists)
    for (PendingList* chunk = slot.load(); chunk != nullptr; chunk = chunk->next.load())
      for (std::atomic<const char*>& name : chunk->names)
        if (const char* n = name.load()) remove(n);
}

}  // namespace kalvo
