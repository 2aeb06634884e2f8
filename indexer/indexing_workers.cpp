/*
 * Chooses the worker count: a valid ZARSEARCH_WORKERS value wins, capped at 64; otherwise the
 * process's processor count, capped at 8.
 */
#include "indexer/indexing_workers.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace {

constexpr int kMostWorkers = 64;
constexpr int kMostDefaultWorkers = 8;

int processorsAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // If the affinity cannot be read, one processor is assumed.
  if (::sched_getaffinity(0, sizeof set, &set) != 0)
    return 1;
  return std::max(1, CPU_COUNT(&set));
}

}  // namespace

int indexingWorkers() {
  if (const char* setting = std::getenv(kWorkersVariable)) {
    std::string_view text(setting);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must parse: "4x", "" or "0" fall back to the default; "100" gives 64.
    if (error == std::errc{} && end == text.data() + text.size() && value >= 1)
      return std::min(value, kMostWorkers);
  }
  return std::min(processorsAvailable(), kMostDefaultWorkers);
}
