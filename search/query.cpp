#include "search/query.h"

#include "index/index_file.h"
#include "kstbase/tokenizer.h"
#include "search/record_set.h"
#include "search/search_directory.h"

namespace {

constexpr std::string_view kDelimiters = " \t\n";

std::vector<RecordSet> recordSets(std::vector<SearchTerm>::const_iterator begin,
                                  std::vector<SearchTerm>::const_iterator end) {
  std::vector<RecordSet> sets;
  sets.reserve(static_cast<std::size_t>(end - begin));
  for (auto term = begin; term != end; ++term)
    sets.emplace_back(term->records);
  return sets;
}

bool anyContains(const std::vector<RecordSet>& sets, std::int32_t record) {
  for (const RecordSet& set : sets) {
    if (set.contains(record))
      return true;
  }
  return false;
}

bool allContain(const std::vector<RecordSet>& sets, std::int32_t record) {
  for (const RecordSet& set : sets) {
    if (!set.contains(record))
      return false;
  }
  return true;
}

}  // namespace

SearchGroup::SearchGroup(std::string_view line) {
  Tokenizer tokens(line);
  std::string_view token = tokens.next(kDelimiters);
  if (token.empty())
    return;
  required_.push_back({std::string(token), {}});
  while (!(token = tokens.next(kDelimiters)).empty()) {
    std::vector<SearchTerm>* target = nullptr;
    if (token == "AND") {
      target = &required_;
    } else if (token == "NOT") {
      target = &excluded_;
    } else {
      continue;
    }
    token = tokens.next(kDelimiters);
    if (token.empty())
      return;
    target->push_back({std::string(token), {}});
  }
}

// A word found all over a listing has its chain spread over the whole index
// file, so a chain is walked only when it can change the hits: when a required
// word is not in the index, no record can match, and no chain is walked (the
// tree tells that without a walk).
void SearchGroup::lookUpTerms(IndexFile& index) {
  bool possible = true;
  for (const SearchTerm& term : required_) {
    if (!index.contains(term.word)) {
      possible = false;
      break;
    }
  }
  for (std::vector<SearchTerm>* terms : {&required_, &excluded_}) {
    for (SearchTerm& term : *terms) {
      if (possible) {
        index.readOccurrences(term.word, term.records);
      } else {
        term.records.clear();
      }
    }
  }
}

void SearchGroup::collectHits(SearchDirectory& directory) const {
  if (required_.empty() || required_.front().records.empty())
    return;
  const SearchTerm& first = required_.front();
  std::vector<RecordSet> others = recordSets(required_.begin() + 1, required_.end());
  std::vector<RecordSet> excluded = recordSets(excluded_.begin(), excluded_.end());
  HitMap& hits = directory.hits();
  hits.reserve(first.records.size());
  // A chain lists the first occurrence, then the others from the newest back:
  // for a listing indexed in record order that is 1, 9, 8, ..., 2. Taken
  // backwards it is nearly ascending, which the hit map puts in order in
  // linear time. All hits of this group carry the same word, so the order in
  // which they are added changes nothing else.
  for (auto it = first.records.rbegin(); it != first.records.rend(); ++it) {
    if (!allContain(others, *it) || anyContains(excluded, *it))
      continue;
    hits.add(*it, first.word);
  }
}
