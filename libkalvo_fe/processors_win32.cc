/*
 * Counts the bits of the process's affinity mask; without a usable mask it asks the runtime, with
 * 1 as the floor.
 */
#include <windows.h>

#include <bitset>
#include <thread>

#include "libkalvo_fe/processors.h"

namespace kalvo {

unsigned usable_processors() {
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
  unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

}  // namespace kalvo
