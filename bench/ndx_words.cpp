/*
 * Reads one index file's words by running the index checker with a collector visitor, then returns
 * them, or throws with the file name and the checker's problem. Each key gets its ASCII letters
 * upper-cased and its records sorted.
 */
#include "bench/ndx_words.h"

#include <algorithm>
#include <stdexcept>

#include "index/index_check.h"

namespace {

// Collects every word the index checker walks, with its records.
class WordCollector : public IndexVisitor {
 public:
  explicit WordCollector(ChainRecords records) : records_(records) {}

  void word(std::string_view key, std::int32_t /*head*/,
            const std::vector<std::int32_t>& records) override {
    IndexWord entry{std::string(key), records};
    for (char& c : entry.key) {
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 32);
    }
    std::sort(entry.records.begin(), entry.records.end());
    // Distinct drops repeated record numbers after sorting, while EveryOccurrence keeps one per
    // chain node, so a record holding the word twice stays twice.
    if (records_ == ChainRecords::Distinct) {
      entry.records.erase(std::unique(entry.records.begin(), entry.records.end()),
                          entry.records.end());
    }
    words_.push_back(std::move(entry));
  }

  std::vector<IndexWord> take() { return std::move(words_); }

 private:
  ChainRecords records_;
  std::vector<IndexWord> words_;
};

}  // namespace

std::vector<IndexWord> readIndexWords(const std::string& path, ChainRecords records) {
  WordCollector collector(records);
  const IndexCheck check = checkIndex(path, &collector);
  if (!check.ok())
    throw std::runtime_error(path + ": " + check.problem);
  return collector.take();
}
