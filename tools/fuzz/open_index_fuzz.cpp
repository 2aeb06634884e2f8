// open_index_fuzz: arbitrary bytes as a keyword index file.
//
// Each input is written to INDEXES\1\QL000001.NDX and then:
//   1. checked from its bytes (index_check.h), which also collects every
//      word the checker reaches and the records of its chain;
//   2. opened the way the search opens it, and every word's chain read with
//      readOccurrences: each word the checker reached, and each run of
//      printable characters of the input (so that keys of a damaged tree are
//      looked up too);
//   3. opened the way the indexer opens a file, and three occurrences added.
// Only FileError and InternalError may come out, never a crash, a hang or
// unbounded memory. A file that the checker finds sound must open, every
// checked word must be found with exactly the checker's records, and it must
// still be sound after the additions.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "index/index_check.h"
#include "index/index_file.h"
#include "index/storage_error.h"
#include "tools/fuzz/fuzz_scratch.h"

namespace {

constexpr const char* kPath = "INDEXES\\1\\QL000001.NDX";
constexpr std::size_t kMaxWords = 256;

struct CheckedWord {
  std::string key;
  std::vector<std::int32_t> records;  // distinct, in chain order
};

class WordCollector : public IndexVisitor {
 public:
  void word(std::string_view key, std::int32_t, const std::vector<std::int32_t>& chain) override {
    if (words.size() >= kMaxWords)
      return;
    CheckedWord w{std::string(key), {}};
    for (std::int32_t record : chain) {
      if (std::find(w.records.begin(), w.records.end(), record) == w.records.end())
        w.records.push_back(record);
    }
    words.push_back(std::move(w));
  }
  std::vector<CheckedWord> words;
};

// Runs of 1 to 20 printable characters in the input: candidate words.
std::vector<std::string> printableRuns(std::string_view bytes) {
  std::vector<std::string> runs;
  std::size_t i = 0;
  while (i < bytes.size() && runs.size() < kMaxWords) {
    auto printable = [&](std::size_t at) { return bytes[at] > ' ' && bytes[at] < 127; };
    while (i < bytes.size() && !printable(i))
      ++i;
    std::size_t start = i;
    while (i < bytes.size() && printable(i))
      ++i;
    if (i > start)
      runs.emplace_back(bytes.substr(start, std::min<std::size_t>(i - start, 20)));
  }
  return runs;
}

void readEveryChain(const std::vector<CheckedWord>& checked,
                    const std::vector<std::string>& candidates, bool sound) {
  try {
    IndexFile index(kPath, IndexMode::Search);
    std::vector<std::int32_t> records;
    for (const CheckedWord& w : checked) {
      index.readOccurrences(w.key, records);
      if (sound && records != w.records)
        fuzz::fail("readOccurrences disagrees with the checker on \"" + w.key + "\"");
    }
    for (const std::string& word : candidates)
      index.readOccurrences(word, records);
    index.close();
  } catch (const FileError& e) {
    if (sound)
      fuzz::fail(std::string("a sound index failed to read: ") + e.what());
  } catch (const InternalError& e) {
    if (sound)
      fuzz::fail(std::string("a sound index failed to read: ") + e.what());
  }
}

void addOccurrences(bool sound) {
  bool added = false;
  try {
    IndexFile index(kPath, IndexMode::Build);
    index.addOccurrence("FUZZ", 1);
    index.addOccurrence("fuzz", 2);
    index.addOccurrence("A-NEW-LONGER-WORD-THAN-16", 3);
    index.close();
    added = true;
  } catch (const FileError& e) {
    if (sound)
      fuzz::fail(std::string("adding to a sound index failed: ") + e.what());
  } catch (const InternalError& e) {
    if (sound)
      fuzz::fail(std::string("adding to a sound index failed: ") + e.what());
  }
  if (sound && added) {
    IndexCheck after = checkIndex(kPath);
    if (!after.ok())
      fuzz::fail("a sound index is damaged after additions: " + after.problem);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterScratchDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  WordCollector collector;
  const bool sound = checkIndexBytes(bytes, &collector).ok();
  fuzz::writeFile("INDEXES/1/QL000001.NDX", data, size);
  readEveryChain(collector.words, printableRuns(bytes), sound);
  addOccurrences(sound);
  return 0;
}
