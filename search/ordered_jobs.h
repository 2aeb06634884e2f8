// ordered_jobs: numbered jobs run on several threads, their results taken in
// number order on the calling thread.
//
// A search opens hundreds of index files, each a handful of system calls
// that wait on nothing but the processor; two threads answer such a request
// in little more than half the time. The response must still come out
// listing by listing, in request order, and an error must be the one the
// first failing listing raises. So run(i) may happen on any thread and in
// any order, while emit(i) happens on the calling thread, for i = 0, 1, 2 ...
// in turn, each once run(i) has returned. The calling thread runs jobs too
// while it waits for the next one to finish.
//
// At most `window` jobs are run ahead of the last one emitted, which bounds
// the results held at once. An exception from run(i) is raised on the calling
// thread in place of emit(i): the jobs after it are never emitted (some may
// have run). An exception from emit raises as it is. Either way every helper
// thread has stopped when runInOrder returns or raises.
#pragma once

#include <cstddef>
#include <functional>

struct OrderedJobs {
  std::size_t count = 0;
  unsigned threads = 1;  // the calling thread included; 1 runs everything inline
  std::size_t window = 64;
  std::function<void(std::size_t)> run;
  std::function<void(std::size_t)> emit;
};

void runInOrder(const OrderedJobs& jobs);

// The threads worth starting for `count` jobs on this machine: 1 for few
// jobs or a single processor, else the processors, at most 4.
unsigned searchThreads(std::size_t count);
