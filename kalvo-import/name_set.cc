#include "name_set.h"

#include <cstring>
#include <new>

namespace kalvo {
namespace {

constexpr std::size_t kSlots = 2 * kNameSetNames;  // a power of two, at most half full

std::size_t slot_of(std::string_view name) {
  // FNV-1a: names are short, and any spread will do.
  std::uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return h & (kSlots - 1);
}

}  // namespace

void name_set_next_file(NameSet& s) {
  s.count = 0;
  if (++s.file != 0) return;
  // After 2^32 - 1 files the numbers start again, from a cleared table.
  s.file = 1;
  if (s.slots)
    for (std::size_t i = 0; i < kSlots; ++i) s.slots[i].file = 0;
}

NameSeen name_set_note(NameSet& s, std::string_view name) {
  if (s.count >= kNameSetNames || name.size() > kNameSetNameMax) return NameSeen::kNotChecked;
  if (!s.slots) {
    s.slots.reset(new (std::nothrow) NameSlot[kSlots]);
    if (!s.slots) return NameSeen::kNotChecked;
  }
  for (std::size_t i = slot_of(name);; i = (i + 1) & (kSlots - 1)) {
    NameSlot& slot = s.slots[i];
    if (slot.file != s.file) {
      slot.file = s.file;
      slot.size = static_cast<std::uint8_t>(name.size());
      if (!name.empty()) std::memcpy(slot.bytes, name.data(), name.size());
      ++s.count;
      return NameSeen::kFirst;
    }
    if (slot.size == name.size() && std::memcmp(slot.bytes, name.data(), name.size()) == 0)
      return NameSeen::kAgain;
  }
}

}  // namespace kalvo
