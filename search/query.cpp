#include "search/query.h"

#include <algorithm>

#include "kstbase/tokenizer.h"

namespace {

constexpr std::string_view kDelimiters = " \t\n";

// The distinct words of a span, sorted: a group's words as a set.
std::vector<WordId> asSet(std::span<const WordId> words) {
  std::vector<WordId> set(words.begin(), words.end());
  std::sort(set.begin(), set.end());
  return set;
}

}  // namespace

WordId QuerySet::intern(std::string_view word) {
  auto [it, added] = wordIds_.try_emplace(word, static_cast<WordId>(words_.size()));
  if (added)
    words_.push_back(word);
  return it->second;
}

void QuerySet::addGroup(std::string_view line) {
  Group group;
  group.begin = static_cast<std::uint32_t>(terms_.size());
  std::vector<WordId> excluded;
  // A word named twice in one list counts once: each word carries the number
  // of the last group that put it in each list.
  const std::uint32_t stamp = ++groupsParsed_;
  auto addTo = [&](std::vector<WordId>& list, std::vector<std::uint32_t>& stamps, WordId id) {
    if (stamps.size() <= id)
      stamps.resize(words_.size(), 0);
    if (stamps[id] != stamp) {
      stamps[id] = stamp;
      list.push_back(id);
    }
  };
  Tokenizer tokens(line);
  std::string_view token = tokens.next(kDelimiters);
  if (!token.empty()) {
    addTo(terms_, requiredStamps_, intern(token));
    while (!(token = tokens.next(kDelimiters)).empty()) {
      const bool required = token == "AND";
      if (!required && token != "NOT")
        continue;
      token = tokens.next(kDelimiters);
      if (token.empty())
        break;
      if (required)
        addTo(terms_, requiredStamps_, intern(token));
      else
        addTo(excluded, excludedStamps_, intern(token));
    }
  }
  group.requiredEnd = static_cast<std::uint32_t>(terms_.size());
  terms_.insert(terms_.end(), excluded.begin(), excluded.end());
  group.end = static_cast<std::uint32_t>(terms_.size());
  if (group.begin == group.requiredEnd || repeatsAnEarlierGroup(group)) {
    terms_.resize(group.begin);  // no required word, or nothing new: no hits
    return;
  }
  groupsByHash_.emplace(groupHash(group), static_cast<std::uint32_t>(groups_.size()));
  groups_.push_back(group);
}

std::uint64_t QuerySet::groupHash(const Group& group) const {
  // Independent of the order of the words within each list.
  std::uint64_t hash = 0;
  for (WordId id : required(group))
    hash += (id + 1) * 0x9E3779B97F4A7C15ull;
  for (WordId id : excluded(group))
    hash += (id + 1) * 0xC2B2AE3D27D4EB4Full;
  return hash;
}

bool QuerySet::repeatsAnEarlierGroup(const Group& group) const {
  auto [first, last] = groupsByHash_.equal_range(groupHash(group));
  for (auto it = first; it != last; ++it) {
    const Group& earlier = groups_[it->second];
    if (asSet(required(earlier)) == asSet(required(group)) &&
        asSet(excluded(earlier)) == asSet(excluded(group))) {
      return true;
    }
  }
  return false;
}
