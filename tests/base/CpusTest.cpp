/*
 * Narrows the calling thread's affinity mask to one CPU and checks that the count follows it.
 */
#include <gtest/gtest.h>
#include <sched.h>

#include "base/Cpus.h"

TEST(Cpus, CountsTheCpusOfTheAffinityMaskNotOfTheMachine) {
  cpu_set_t saved;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(UsableCpuCount(), CPU_COUNT(&saved));
  int first = 0;
  while (!CPU_ISSET(first, &saved)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  // Kept for later, so that a wrong count cannot leave the thread pinned.
  const int pinned = UsableCpuCount();
  ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
  EXPECT_EQ(pinned, 1);
}
