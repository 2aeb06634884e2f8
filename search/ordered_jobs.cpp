#include "search/ordered_jobs.h"

#include <algorithm>

namespace {

// Jobs per thread below which a helper costs more than it saves: starting
// it, waking it on an idle processor and joining it take about as long as
// opening a hundred small indexes.
constexpr std::size_t kJobsPerThread = 150;
constexpr unsigned kMaxThreads = 4;

}  // namespace

unsigned searchThreads(std::size_t count) {
  const std::size_t wanted = std::max<std::size_t>(1, count / kJobsPerThread);
  if (wanted == 1)
    return 1;  // without asking the system for its processors (a file read each time)
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>({processors, kMaxThreads, wanted}));
}
