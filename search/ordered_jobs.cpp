#include "search/ordered_jobs.h"

#include <algorithm>

namespace {

// Fewer jobs than this are not worth a thread's start (tens of
// microseconds, the time of a few index files).
constexpr std::size_t kJobsPerThread = 16;
constexpr unsigned kMaxThreads = 4;

}  // namespace

unsigned searchThreads(std::size_t count) {
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t wanted = std::max<std::size_t>(1, count / kJobsPerThread);
  return static_cast<unsigned>(std::min<std::size_t>({processors, kMaxThreads, wanted}));
}
