#include "indexer/listing_pipeline.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "indexer/index_replacement.h"
#include "indexer/listing_indexer.h"
#include "kstbase/console_log.h"
#include "kstio/keyboard.h"

namespace {

using Interruption = ListingIndexer::Interruption;
using Outcome = ListingIndexer::Outcome;

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// Listings a worker may be ahead of the one in turn, per worker.
constexpr std::size_t kWindowPerWorker = 8;
// Progress kept for listings not yet in turn, all together.
constexpr std::size_t kKeptProgressLimit = std::size_t{8} << 20;
// Progress of the listing in turn not yet written (a slow terminal).
constexpr std::size_t kTurnProgressLimit = std::size_t{1} << 20;
// How often the keyboard is read and the console paced while a listing is in turn.
constexpr std::chrono::milliseconds kPollInterval{20};

char foldedAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameListing(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return foldedAscii(x) == foldedAscii(y); });
}

enum class State { kWaiting, kRunning, kWriting, kBuilt, kAborted, kAbandoned, kFailed };

struct Job {
  const AreaListing* listing = nullptr;
  std::size_t after = kNone;  // an earlier job of the same listing: start once it is in place
  State state = State::kWaiting;
  std::unique_ptr<ListingIndexer> indexer;
  std::exception_ptr error;
  std::string progress;      // written by the worker, not yet taken to the console
  bool flushWanted = false;  // the worker flushed its progress: so does the console
};

class Pipeline {
 public:
  Pipeline(const HostPaths& host, const std::vector<AreaListing>& listings, int workers);
  ~Pipeline();
  Pipeline(const Pipeline&) = delete;
  Pipeline& operator=(const Pipeline&) = delete;

  bool run();

 private:
  // A worker's progress of one job.
  class JobSink : public ConsoleSink {
   public:
    JobSink(Pipeline& pipeline, std::size_t job) : pipeline_(pipeline), job_(job) {}
    void write(std::string_view text) override { pipeline_.keepProgress(job_, text); }
    void flush() override { pipeline_.keepFlush(job_); }

   private:
    Pipeline& pipeline_;
    std::size_t job_;
  };

  void work();
  void build(std::size_t j);
  void writeToDisk();
  void keepProgress(std::size_t j, std::string_view text);
  void keepFlush(std::size_t j);
  bool dropped(std::size_t j) const { return j >= stopAt_.load(std::memory_order_relaxed); }
  void stopAfter(std::size_t j);
  State showUntilEnded(std::size_t j);
  void putInPlace(Job& job);

  const HostPaths& host_;
  std::vector<Job> jobs_;
  std::size_t window_;
  std::mutex lock_;
  std::condition_variable workersWake_;
  std::condition_variable writersWake_;
  std::condition_variable turnWake_;  // the calling thread: the job in turn wrote or ended
  std::size_t head_ = 0;              // the job in turn: every earlier one is in place
  std::size_t next_ = 0;              // the next job a worker takes
  std::size_t keptBytes_ = 0;         // progress of the jobs after the head
  std::atomic<std::size_t> stopAt_;   // jobs from here on are dropped
  std::atomic<bool> escape_{false};
  std::deque<std::size_t> toWrite_;  // built jobs waiting for their flush to the disk
  bool closing_ = false;             // no more jobs for the writers
  IndexReplacer replacer_;
  std::vector<std::thread> workers_;
  std::vector<std::thread> writers_;
};

Pipeline::Pipeline(const HostPaths& host, const std::vector<AreaListing>& listings, int workers)
    : host_(host),
      window_(kWindowPerWorker * static_cast<std::size_t>(workers)),
      stopAt_(listings.size()) {
  jobs_.reserve(listings.size());
  for (const AreaListing& listing : listings) {
    Job job;
    job.listing = &listing;
    if (listing.readError != nullptr && stopAt_ == listings.size())
      stopAt_ = jobs_.size();  // read no further: the area ends here
    for (std::size_t i = jobs_.size(); i-- > 0;) {
      if (sameListing(jobs_[i].listing->dirFile, listing.dirFile)) {
        job.after = i;
        break;
      }
    }
    jobs_.push_back(std::move(job));
  }
  std::size_t threads = std::min<std::size_t>(static_cast<std::size_t>(workers), stopAt_);
  for (std::size_t i = 0; i < threads; ++i) {
    workers_.emplace_back([this] { work(); });
    writers_.emplace_back([this] { writeToDisk(); });
  }
}

Pipeline::~Pipeline() {
  stopAfter(0);
  for (std::thread& worker : workers_)
    worker.join();
  {
    std::lock_guard hold(lock_);
    closing_ = true;
  }
  writersWake_.notify_all();
  for (std::thread& writer : writers_)
    writer.join();
  // The jobs after the one that ended the run leave no ".$$$" behind.
  for (std::size_t j = head_ + 1; j < jobs_.size(); ++j) {
    if (jobs_[j].indexer != nullptr)
      jobs_[j].indexer->discard();
  }
}

void Pipeline::stopAfter(std::size_t j) {
  {
    std::lock_guard hold(lock_);
    if (j < stopAt_)
      stopAt_ = j;
  }
  workersWake_.notify_all();
}

void Pipeline::work() {
  std::unique_lock hold(lock_);
  for (;;) {
    workersWake_.wait(hold, [this] { return next_ >= stopAt_ || next_ < head_ + window_; });
    if (next_ >= stopAt_)
      return;
    std::size_t j = next_++;
    if (std::size_t after = jobs_[j].after; after != kNone)
      workersWake_.wait(hold, [&] { return head_ > after || dropped(j); });
    jobs_[j].state = State::kRunning;
    hold.unlock();
    build(j);
    hold.lock();
    turnWake_.notify_all();
  }
}

// Runs on a worker: builds job j with its progress kept in the job.
void Pipeline::build(std::size_t j) {
  Job& job = jobs_[j];
  State state;
  std::exception_ptr error;
  auto indexer = std::unique_ptr<ListingIndexer>();
  JobSink sink(*this, j);
  {
    ConsoleLog log(sink);
    ConsoleLog::ThreadRedirect redirect(log);
    try {
      indexer = std::make_unique<ListingIndexer>(host_, job.listing->dirFile);
      Outcome outcome = indexer->build(
          [this, j] {
            if (dropped(j))
              return Interruption::kAbandon;
            return escape_.load(std::memory_order_relaxed) ? Interruption::kEscape
                                                           : Interruption::kNone;
          },
          [this, j] { return dropped(j); });
      state = outcome == Outcome::kBuilt     ? State::kBuilt
              : outcome == Outcome::kAborted ? State::kAborted
                                             : State::kAbandoned;
    } catch (...) {
      error = std::current_exception();
      state = State::kFailed;
    }
  }  // the log is flushed into the job
  if (state == State::kAborted || state == State::kFailed)
    stopAfter(j + 1);
  std::lock_guard hold(lock_);
  job.indexer = std::move(indexer);
  job.error = error;
  job.state = state;
  if (state == State::kBuilt) {  // a writer flushes it while this worker goes on
    job.state = State::kWriting;
    toWrite_.push_back(j);
    writersWake_.notify_one();
  }
}

// Writer threads: the flush of a finished index to the disk waits for the
// device, so it is kept off the workers, and several flushes share the wait.
void Pipeline::writeToDisk() {
  std::unique_lock hold(lock_);
  for (;;) {
    writersWake_.wait(hold, [this] { return closing_ || !toWrite_.empty(); });
    if (toWrite_.empty())
      return;
    std::size_t j = toWrite_.front();
    toWrite_.pop_front();
    Job& job = jobs_[j];
    State state = State::kBuilt;
    if (!dropped(j)) {
      hold.unlock();
      try {
        job.indexer->writeToDisk();
      } catch (...) {
        job.error = std::current_exception();
        state = State::kFailed;
      }
      hold.lock();
    }
    job.state = state;
    if (state == State::kFailed) {
      hold.unlock();
      stopAfter(j + 1);
      hold.lock();
    }
    turnWake_.notify_all();
  }
}

// Runs on a worker: keeps text of job j's progress. A job not in turn waits
// while the progress kept passes the limit, the job in turn while the console
// has not taken its progress.
void Pipeline::keepProgress(std::size_t j, std::string_view text) {
  std::unique_lock hold(lock_);
  if (dropped(j))
    return;
  std::string& progress = jobs_[j].progress;
  progress.append(text);
  if (j == head_) {
    turnWake_.notify_all();
    workersWake_.wait(hold, [&] { return progress.size() <= kTurnProgressLimit || dropped(j); });
    return;
  }
  keptBytes_ += text.size();
  workersWake_.wait(hold,
                    [&] { return j == head_ || keptBytes_ <= kKeptProgressLimit || dropped(j); });
}

void Pipeline::keepFlush(std::size_t j) {
  std::lock_guard hold(lock_);
  jobs_[j].flushWanted = true;
}

// Writes job j's progress to the console as it comes, reads the keyboard,
// and answers how the job ended.
State Pipeline::showUntilEnded(std::size_t j) {
  Job& job = jobs_[j];
  ConsoleLog& log = consoleLog();
  std::string text;
  std::unique_lock hold(lock_);
  for (;;) {
    text.swap(job.progress);
    bool flush = std::exchange(job.flushWanted, false);
    State state = job.state;
    hold.unlock();
    workersWake_.notify_all();
    log << text;
    text.clear();
    if (flush)
      log.flush();
    else
      log.flushIfDue();
    if (keyboard().getKey(true) == key::kEscape)
      escape_ = true;
    hold.lock();
    if (job.progress.empty() && state != State::kWaiting && state != State::kRunning &&
        state != State::kWriting)
      return state;
    turnWake_.wait_for(hold, kPollInterval);
  }
}

// Listing k's new index replaces its old one; runs in listing order.
void Pipeline::putInPlace(Job& job) {
  job.indexer->replace(replacer_);
}

bool Pipeline::run() {
  while (head_ < jobs_.size()) {
    Job& job = jobs_[head_];
    if (job.listing->readError != nullptr)
      std::rethrow_exception(job.listing->readError);
    consoleLog() << "Indexing Directory: " << job.listing->dirFile << ConsoleLog::endl;
    consoleLog().flush();
    switch (showUntilEnded(head_)) {
      case State::kBuilt:
        putInPlace(job);
        job.indexer.reset();
        break;
      case State::kFailed:
        std::rethrow_exception(job.error);
      default:  // aborted (the job in turn is never dropped)
        return true;
    }
    std::lock_guard hold(lock_);
    if (++head_ < jobs_.size())
      keptBytes_ -= jobs_[head_].progress.size();
    workersWake_.notify_all();
  }
  replacer_.finish();
  return false;
}

}  // namespace

bool indexListings(const HostPaths& host, const std::vector<AreaListing>& listings, int workers) {
  bool aborted = false;
  if (workers <= 1) {  // one listing after the other, on this thread
    for (std::size_t i = 0; i < listings.size() && !aborted; ++i) {
      if (listings[i].readError != nullptr)
        std::rethrow_exception(listings[i].readError);
      consoleLog() << "Indexing Directory: " << listings[i].dirFile << ConsoleLog::endl;
      consoleLog().flush();
      aborted = ListingIndexer(host, listings[i].dirFile).indexListing();
    }
  } else {
    Pipeline pipeline(host, listings, workers);
    aborted = pipeline.run();
  }
  consoleLog().flush();
  return aborted;
}
