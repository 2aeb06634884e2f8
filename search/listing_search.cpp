#include "search/listing_search.h"

#include <algorithm>

#include "index/index_file.h"

const std::vector<ListingSearch::Hit>& ListingSearch::run(const QuerySet& query, IndexFile& index) {
  reset();
  if (wordChain_.size() < query.wordCount())
    wordChain_.resize(query.wordCount(), kUnknown);
  for (const QuerySet::Group& group : query.groups()) {
    bool possible = true;
    for (WordId word : query.required(group)) {
      if (chainOf(query, word, index) == kNoChain) {
        possible = false;
        break;
      }
    }
    if (!possible)
      continue;
    required_.clear();
    excluded_.clear();
    for (WordId word : query.required(group))
      required_.push_back(chainOf(query, word, index));
    for (WordId word : query.excluded(group))
      excluded_.push_back(chainOf(query, word, index));
    if (exhausted())
      continue;
    for (std::int32_t chain : required_)
      readChain(chain, index);
    collect(query, group, &group == &query.groups().back(), index);
  }
  // Hits arrive in nearly ascending runs (chains are walked backwards): keep
  // the ascending prefix, sort the rest and merge, linear for the usual shape.
  auto byRecord = [](const Hit& a, const Hit& b) { return a.first < b.first; };
  auto rest = std::is_sorted_until(hits_.begin(), hits_.end(), byRecord);
  std::sort(rest, hits_.end(), byRecord);
  std::inplace_merge(hits_.begin(), rest, hits_.end(), byRecord);
  return hits_;
}

void ListingSearch::reset() {
  for (WordId word : wordsAsked_)
    wordChain_[word] = kUnknown;
  wordsAsked_.clear();
  chains_.clear();
  chainByHead_.clear();
  hitRecords_.clear();
  hits_.clear();
}

// The chain number of the word (kNoChain when the index lacks it); words
// with the same chain head share one chain.
std::int32_t ListingSearch::chainOf(const QuerySet& query, WordId word, IndexFile& index) {
  std::int32_t& chain = wordChain_[word];
  if (chain != kUnknown)
    return chain;
  wordsAsked_.push_back(word);
  const std::int32_t head = index.chainHead(query.word(word));
  if (head == -1) {
    chain = kNoChain;
  } else {
    auto [it, added] = chainByHead_.try_emplace(head, static_cast<std::int32_t>(chains_.size()));
    if (added)
      chains_.emplace_back().head = head;
    chain = it->second;
  }
  return chain;
}

void ListingSearch::readChain(std::int32_t number, IndexFile& index) {
  Chain& chain = chains_[static_cast<std::size_t>(number)];
  if (!chain.read) {
    index.readChain(chain.head, chain.records);
    std::reverse(chain.records.begin(), chain.records.end());
    chain.read = true;
  }
}

const RecordHashSet& ListingSearch::members(std::int32_t number) {
  Chain& chain = chains_[static_cast<std::size_t>(number)];
  if (!chain.members)
    chain.members.emplace(chain.records);
  return *chain.members;
}

// True when a required chain of the group, walked for an earlier group, has
// no record left that no group hit: the group can add nothing.
bool ListingSearch::exhausted() const {
  return std::any_of(required_.begin(), required_.end(), [&](std::int32_t number) {
    const Chain& chain = chains_[static_cast<std::size_t>(number)];
    return chain.remaining && chain.remaining->empty();
  });
}

void ListingSearch::collect(const QuerySet& query, const QuerySet::Group& group, bool lastGroup,
                            IndexFile& index) {
  const WordId word = query.required(group).front();
  for (std::int32_t chain : required_) {
    if (std::find(excluded_.begin(), excluded_.end(), chain) != excluded_.end())
      return;  // a word both required and excluded: no record can match
  }
  // The required chain with the fewest records left is walked.
  auto left = [&](std::int32_t number) {
    const Chain& chain = chains_[static_cast<std::size_t>(number)];
    return chain.remaining ? chain.remaining->size() : chain.records.size();
  };
  std::int32_t walked = required_.front();
  for (std::int32_t chain : required_) {
    if (left(chain) < left(walked))
      walked = chain;
  }
  others_.clear();
  for (std::int32_t chain : required_) {
    if (chain != walked)
      others_.push_back(&members(chain));
  }
  // First the records not yet hit that hold every required word; the
  // excluded chains are read only when there is one.
  Chain& chain = chains_[static_cast<std::size_t>(walked)];
  const std::vector<std::int32_t>& list = chain.remaining ? *chain.remaining : chain.records;
  holdsAll_.assign(list.size(), 0);
  bool any = false;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::int32_t record = list[i];
    if (hitRecords_.contains(record))
      continue;  // hit by an earlier group: it keeps that group's word
    holdsAll_[i] = std::all_of(others_.begin(), others_.end(),
                               [&](const RecordHashSet* set) { return set->contains(record); });
    any = any || holdsAll_[i];
  }
  if (!any)
    return;
  excludedSets_.clear();
  for (std::int32_t number : excluded_) {
    if (number != kNoChain) {
      readChain(number, index);
      excludedSets_.push_back(&members(number));
    }
  }
  // The walked chain keeps the records that no group has hit yet.
  std::vector<std::int32_t> kept;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::int32_t record = list[i];
    if (!holdsAll_[i]) {
      if (!hitRecords_.contains(record))
        kept.push_back(record);
      continue;
    }
    const bool matches =
        std::none_of(excludedSets_.begin(), excludedSets_.end(),
                     [&](const RecordHashSet* set) { return set->contains(record); });
    if (!matches) {
      kept.push_back(record);
    } else {
      if (!lastGroup)  // no later group asks
        hitRecords_.insert(record);
      hits_.emplace_back(record, word);
    }
  }
  chain.remaining = std::move(kept);
}
