// Jobs on several threads, results in order.
#include "search/ordered_jobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Jobs whose running times vary, so that they finish out of order.
void varyingWork(std::size_t i) {
  // Jobs 3, 10, 17, ... sleep for 200 microseconds, so later jobs can finish before them.
  if (i % 7 == 3)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
}

TEST(OrderedJobsTest, EmitsEveryJobInOrderAfterItRan) {
  for (unsigned threads : {1u, 2u, 4u}) {
    SCOPED_TRACE(threads);
    constexpr std::size_t kCount = 300;
    std::vector<std::size_t> emitted;
    std::atomic<std::size_t> emittedSoFar{0};
    OrderedJobs<std::size_t> jobs;
    jobs.count = kCount;
    jobs.threads = threads;
    jobs.window = 8;
    jobs.run = [&](std::size_t i) {
      // A job may only run once the jobs more than `window` places before it are emitted: with
      // window 8 and nothing emitted, only jobs 0 to 8.
      EXPECT_LT(i, emittedSoFar.load() + jobs.window + 1);  // within the window
      varyingWork(i);
      return i * i;
    };
    jobs.emit = [&](std::size_t i, std::size_t&& square) {
      EXPECT_EQ(square, i * i);
      emitted.push_back(i);
      ++emittedSoFar;
    };
    runInOrder(jobs);
    ASSERT_EQ(emitted.size(), kCount);
    for (std::size_t i = 0; i < kCount; ++i)
      EXPECT_EQ(emitted[i], i);
  }
}

TEST(OrderedJobsTest, RaisesTheErrorOfTheFirstFailingJob) {
  for (unsigned threads : {1u, 2u, 4u}) {
    SCOPED_TRACE(threads);
    std::vector<std::size_t> emitted;
    OrderedJobs<int> jobs;
    jobs.count = 200;
    jobs.threads = threads;
    jobs.run = [](std::size_t i) {
      varyingWork(i);
      // Job 57 comes first in order, so its error is raised, and jobs 0 to 56 are emitted before
      // it.
      if (i == 120 || i == 57)
        throw std::runtime_error("job " + std::to_string(i));
      return 0;
    };
    jobs.emit = [&](std::size_t i, int&&) { emitted.push_back(i); };
    try {
      runInOrder(jobs);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "job 57");
    }
    // The count is the same for every number of threads.
    EXPECT_EQ(emitted.size(), 57u);
  }
}

TEST(OrderedJobsTest, AnErrorOfEmitStopsTheHelpers) {
  std::atomic<std::size_t> ran{0};
  OrderedJobs<int> jobs;
  jobs.count = 10000;
  jobs.threads = 4;
  jobs.window = 16;
  // ran counts every call of run, on any thread.
  jobs.run = [&](std::size_t) { return static_cast<int>(++ran); };
  jobs.emit = [](std::size_t i, int&&) {
    // Emitting job 5 throws, so runInOrder must stop while jobs are still waiting to be run.
    if (i == 5)
      throw std::runtime_error("emit");
  };
  EXPECT_THROW(runInOrder(jobs), std::runtime_error);
  const std::size_t ranThen = ran.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // The count is read again after a pause; had a helper still been running jobs, it would have
  // grown.
  EXPECT_EQ(ran.load(), ranThen);           // nothing runs once it has returned
  EXPECT_LE(ranThen, 2 * 6 + jobs.window);  // the window, and jobs run twice
}

}  // namespace
