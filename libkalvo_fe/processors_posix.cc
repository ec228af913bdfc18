#include <sched.h>

#include <thread>

#include "libkalvo_fe/processors.h"

namespace kalvo {

unsigned usable_processors() {
#ifdef CPU_COUNT
  // A process confined to some processors (taskset, a container's cpuset)
  // sees them all online, but runs only on its own.
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
#endif
  unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

}  // namespace kalvo
