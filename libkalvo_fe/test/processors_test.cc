// usable_processors counts the processors that the process may run on, as
// taskset or a container's cpuset leaves them, not all that are online.
#include "libkalvo_fe/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace kalvo {
namespace {

TEST(Processors, FollowTheAffinity) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(usable_processors(), static_cast<unsigned>(CPU_COUNT(&all)));
  // Confined to the first one, then (where there are two) to two.
  cpu_set_t some;
  CPU_ZERO(&some);
  unsigned taken = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
    if (!CPU_ISSET(cpu, &all)) continue;
    CPU_SET(cpu, &some);
    ++taken;
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    EXPECT_EQ(usable_processors(), taken);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

}  // namespace
}  // namespace kalvo
