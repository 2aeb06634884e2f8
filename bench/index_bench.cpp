// index_bench: building and reading one keyword index file.
//
//   index_bench [Google Benchmark flags]
//
// A vocabulary of 20,000 distinct words (2 to 19 letters, some capitalised)
// is drawn from with Zipf-like frequencies (word of rank r with weight 1/r),
// eight words per record. BM_AddOccurrences adds the occurrences to a new
// index (Build mode, the " +"/" -" notes formatted and discarded) and closes
// it; BM_ReadOccurrences opens that index for searching and reads the chain of
// every one of the 20,000 words. items_per_second is occurrences per second in
// both. peak_rss_MiB is the process's peak resident memory so far; run one
// size alone (--benchmark_filter=.../1000000) to see it for that size: it does
// not grow with the number of occurrences beyond the bounded page cache.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "index/index_file.h"
#include "kstbase/console_log.h"

namespace {

constexpr int kVocabulary = 20000;
constexpr int kWordsPerRecord = 8;

class DiscardSink : public ConsoleSink {
 public:
  void write(std::string_view) override {}
};

std::vector<std::string> makeVocabulary() {
  std::mt19937_64 random(20000);
  std::vector<std::string> words;
  std::set<std::string> folded;
  std::geometric_distribution<int> extra(0.2);
  while (static_cast<int>(words.size()) < kVocabulary) {
    const int length = 2 + std::min(extra(random), 17);
    std::string word;
    for (int i = 0; i < length; ++i)
      word += static_cast<char>('a' + random() % 26);
    if (!folded.insert(word.substr(0, 16)).second)
      continue;
    if (random() % 4 == 0)
      word[0] = static_cast<char>(word[0] - 32);
    words.push_back(word);
  }
  return words;
}

// The word of each occurrence, by vocabulary rank: rank r drawn with
// probability proportional to 1/r. A run of more occurrences goes through the
// same 2^20 draws again (with other record numbers), so the benchmark's own
// memory is the same for every size.
constexpr std::size_t kDraws = 1 << 20;

const std::vector<std::uint16_t>& draws() {
  static const std::vector<std::uint16_t> drawn = [] {
    std::vector<double> cumulative(kVocabulary);
    double sum = 0;
    for (int r = 0; r < kVocabulary; ++r) {
      cumulative[static_cast<std::size_t>(r)] = sum += 1.0 / (r + 1);
    }
    std::mt19937_64 random(1);
    std::uniform_real_distribution<double> uniform(0, sum);
    std::vector<std::uint16_t> result(kDraws);
    for (std::uint16_t& d : result) {
      d = static_cast<std::uint16_t>(
          std::lower_bound(cumulative.begin(), cumulative.end(), uniform(random)) -
          cumulative.begin());
    }
    return result;
  }();
  return drawn;
}

const std::vector<std::string>& vocabulary() {
  static const std::vector<std::string> words = makeVocabulary();
  return words;
}

std::string benchDirectory() {
  static const std::string directory = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/index_bench.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
      std::abort();
    return pattern;
  }();
  return directory;
}

std::string indexFor(std::int64_t n) {
  return benchDirectory() + "/I" + std::to_string(n) + ".NDX";
}

void buildIndex(const std::string& path, std::int64_t n) {
  std::remove(path.c_str());
  IndexFile index(path, IndexMode::Build);
  const auto& words = vocabulary();
  const auto& drawn = draws();
  for (std::int64_t i = 0; i < n; ++i) {
    index.addOccurrence(words[drawn[static_cast<std::size_t>(i) % kDraws]],
                        static_cast<std::int32_t>(i / kWordsPerRecord + 1));
  }
  index.close();
}

double peakRssMiB() {
  struct rusage usage;
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_AddOccurrences(benchmark::State& state) {
  draws();
  const std::string path = indexFor(state.range(0));
  DiscardSink discard;
  consoleLog().setSink(&discard, false);
  for (auto _ : state)
    buildIndex(path, state.range(0));
  consoleLog().setSink(nullptr, false);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  FILE* file = std::fopen(path.c_str(), "rb");
  std::fseek(file, 0, SEEK_END);
  state.counters["file_MiB"] = static_cast<double>(std::ftell(file)) / (1 << 20);
  std::fclose(file);
  state.counters["peak_rss_MiB"] = peakRssMiB();
}

void BM_ReadOccurrences(benchmark::State& state) {
  const std::string path = indexFor(state.range(0));
  if (::access(path.c_str(), F_OK) != 0) {
    DiscardSink discard;
    consoleLog().setSink(&discard, false);
    buildIndex(path, state.range(0));
    consoleLog().setSink(nullptr, false);
  }
  std::vector<std::int32_t> records;
  std::int64_t distinct = 0;
  for (auto _ : state) {
    IndexFile index(path, IndexMode::Search);
    distinct = 0;
    for (const std::string& word : vocabulary()) {
      index.readOccurrences(word, records);
      distinct += static_cast<std::int64_t>(records.size());
    }
    index.close();
  }
  // Every occurrence's chain node is read once per pass.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["distinct_records"] = static_cast<double>(distinct);
  state.counters["peak_rss_MiB"] = peakRssMiB();
}

BENCHMARK(BM_AddOccurrences)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOccurrences)->Arg(1000000)->Arg(4000000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  for (std::int64_t n : {1000000, 4000000})
    std::remove(indexFor(n).c_str());
  ::rmdir(benchDirectory().c_str());
  return 0;
}
