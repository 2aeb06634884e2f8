#include "search/ordered_jobs.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Fewer jobs than this are not worth a thread's start (tens of
// microseconds, the time of a few index files).
constexpr std::size_t kJobsPerThread = 16;
constexpr unsigned kMaxThreads = 4;

class Runner {
 public:
  explicit Runner(const OrderedJobs& jobs)
      : jobs_(jobs), done_(jobs.count, 0), errors_(jobs.count) {}

  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stop_ || next_ >= jobs_.count || mayClaim(); });
      if (stop_ || next_ >= jobs_.count)
        return;
      runOne(lock);
    }
  }

  void drive() {
    std::unique_lock lock(mutex_);
    while (emitted_ < jobs_.count) {
      const std::size_t i = emitted_;
      if (done_[i]) {
        lock.unlock();
        if (errors_[i])
          std::rethrow_exception(errors_[i]);
        jobs_.emit(i);
        lock.lock();
        ++emitted_;
        changed_.notify_all();  // the window moved on
      } else if (next_ < jobs_.count && mayClaim()) {
        runOne(lock);
      } else {
        changed_.wait(lock);
      }
    }
  }

  void stop() {
    std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }

 private:
  bool mayClaim() const { return next_ < emitted_ + jobs_.window; }

  // Claims the next job and runs it with the lock released.
  void runOne(std::unique_lock<std::mutex>& lock) {
    const std::size_t i = next_++;
    lock.unlock();
    std::exception_ptr error;
    try {
      jobs_.run(i);
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    done_[i] = 1;
    errors_[i] = std::move(error);
    changed_.notify_all();
  }

  const OrderedJobs& jobs_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;     // the next job to claim
  std::size_t emitted_ = 0;  // jobs emitted
  bool stop_ = false;
  std::vector<char> done_;
  std::vector<std::exception_ptr> errors_;
};

}  // namespace

void runInOrder(const OrderedJobs& jobs) {
  if (jobs.threads <= 1 || jobs.count <= 1) {
    for (std::size_t i = 0; i < jobs.count; ++i) {
      jobs.run(i);
      jobs.emit(i);
    }
    return;
  }
  Runner runner(jobs);
  std::vector<std::jthread> helpers;
  // Stops and joins the helpers however drive() ends.
  struct Join {
    Runner& runner;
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

unsigned searchThreads(std::size_t count) {
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t wanted = std::max<std::size_t>(1, count / kJobsPerThread);
  return static_cast<unsigned>(std::min<std::size_t>({processors, kMaxThreads, wanted}));
}
