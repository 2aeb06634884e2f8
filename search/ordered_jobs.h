// ordered_jobs: numbered jobs run on several threads, their results taken in
// number order on the calling thread.
//
// A search opens hundreds of index files, each a handful of system calls
// that wait on nothing but the processor; two threads answer such a request
// in little more than half the time. The response must still come out
// listing by listing, in request order, and an error must be the one the
// first failing listing raises. So run(i) may happen on any thread and in
// any order, while emit(i, result) happens on the calling thread, for i = 0,
// 1, 2 ... in turn.
//
// The calling thread never waits for a helper: when the next job to emit is
// still running elsewhere and no other job may start, it runs that job
// itself, and the result that comes first is kept (a job must give the same
// result wherever it runs, and change nothing). So a helper thread that the
// system leaves waiting for a processor delays nothing. At most `window`
// jobs are started ahead of the next one to emit, which bounds the results
// held at once.
//
// An exception from run(i) is raised on the calling thread in place of
// emit(i): the jobs after it are never emitted (some may have run). An
// exception from emit raises as it is. Either way every helper thread has
// stopped when runInOrder returns or raises.
#pragma once

#include <sched.h>

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// The threads worth starting for `count` jobs on this machine: 1 for few
// jobs or a single processor, else the processors, at most 4.
unsigned searchThreads(std::size_t count);

template <class Result>
struct OrderedJobs {
  std::size_t count = 0;
  unsigned threads = 1;  // the calling thread included; 1 runs everything inline
  std::size_t window = 64;
  std::function<Result(std::size_t)> run;
  std::function<void(std::size_t, Result&&)> emit;
};

namespace ordered_jobs_detail {

template <class Result>
class Runner {
 public:
  explicit Runner(const OrderedJobs<Result>& jobs)
      : jobs_(jobs), results_(jobs.count), errors_(jobs.count) {}

  // A helper thread: runs the jobs it may start until none is left. It
  // takes a descriptor table of its own first: files it opens and closes
  // then touch no table that another processor uses, and each thread's
  // reads find their descriptors without taking a reference.
  void work() {
    ::unshare(CLONE_FILES);  // the shared table only costs more
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stop_ || next_ >= jobs_.count || mayStart(); });
      if (stop_ || next_ >= jobs_.count)
        return;
      runJob(next_++, lock);
    }
  }

  // The calling thread: emits in order, running jobs itself meanwhile.
  void drive() {
    std::unique_lock lock(mutex_);
    for (std::size_t i = 0; i < jobs_.count; ++i) {
      while (!done(i)) {
        if (next_ < jobs_.count && mayStart())
          runJob(next_++, lock);
        else
          runJob(i, lock);  // running elsewhere: whichever ends first counts
      }
      std::optional<Result> result = std::move(results_[i]);
      std::exception_ptr error = errors_[i];
      emitted_ = i + 1;
      changed_.notify_all();  // the window moved on
      lock.unlock();
      if (error)
        std::rethrow_exception(error);
      jobs_.emit(i, std::move(*result));
      lock.lock();
    }
  }

  void stop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }

 private:
  bool mayStart() const { return next_ < emitted_ + jobs_.window; }
  bool done(std::size_t i) const { return results_[i] || errors_[i]; }

  // Runs job i with the lock released; keeps its outcome unless another
  // thread's came first.
  void runJob(std::size_t i, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    std::optional<Result> result;
    std::exception_ptr error;
    try {
      result.emplace(jobs_.run(i));
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    if (i >= emitted_ && !done(i)) {
      results_[i] = std::move(result);
      errors_[i] = std::move(error);
    }
  }

  const OrderedJobs<Result>& jobs_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;     // the next job to start
  std::size_t emitted_ = 0;  // jobs emitted (or being emitted)
  bool stop_ = false;
  std::vector<std::optional<Result>> results_;
  std::vector<std::exception_ptr> errors_;
};

}  // namespace ordered_jobs_detail

template <class Result>
void runInOrder(const OrderedJobs<Result>& jobs) {
  if (jobs.threads <= 1 || jobs.count <= 1) {
    for (std::size_t i = 0; i < jobs.count; ++i)
      jobs.emit(i, jobs.run(i));
    return;
  }
  ordered_jobs_detail::Runner<Result> runner(jobs);
  std::vector<std::jthread> helpers;
  // Stops and joins the helpers however drive() ends.
  struct Join {
    ordered_jobs_detail::Runner<Result>& runner;
    std::vector<std::jthread>& helpers;
    ~Join() {
      runner.stop();
      helpers.clear();
    }
  } join{runner, helpers};
  for (unsigned t = 1; t < jobs.threads; ++t)
    helpers.emplace_back([&runner] { runner.work(); });
  runner.drive();
}
