// indexing_workers: how many listings of an area are built side by side.
//
// The environment variable ZARSEARCH_WORKERS sets the number (1 to 64; 1
// builds one listing after the other). Unset, empty or not a number, it is
// the number of processors the process may run on (sched_getaffinity: a run
// limited by taskset to one processor uses one worker), at most 8: the disk
// and the listing order bound what more workers could gain, and each holds an
// index's page cache.
#pragma once

inline constexpr const char* kWorkersVariable = "ZARSEARCH_WORKERS";

int indexingWorkers();
