#pragma once

// How many CPUs this process may run on: its affinity mask (taskset, cgroup cpusets), not
// the machine's count, so work split by it never has more threads than cores to run them.
// At least 1.
int UsableCpuCount();
