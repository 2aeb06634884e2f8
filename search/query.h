// query: the search groups of a request.
//
// A group line (already upper-cased) is split into tokens at blanks, tabs and
// line feeds and read from left to right:
//
//   first token            a required word, whatever it is ("AND" and "NOT" too)
//   AND <token>            <token> is a required word, whatever it is
//   NOT <token>            <token> is an excluded word, whatever it is
//   AND / NOT at the end   ignored
//   any other token        ignored: words are not joined by an implied AND
//
// A record matches a group when it holds every required word and no excluded
// word. Words are looked up as whole index keys (16 significant characters,
// ASCII case ignored); there is no OR, grouping, quoting or wildcard: the
// alternatives of a request are its separate group lines, whose hits are
// merged, each record with the first required word of the first group that
// matched it.
//
// A request may name one word or one group any number of times. Each distinct
// word is kept once (groups refer to it by number), a word named twice in one
// group counts once there, and a group that has the same required and
// excluded words as an earlier one is dropped: it can match only records the
// earlier one already matched, and those keep the earlier group's word.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

using WordId = std::uint32_t;

class QuerySet {
 public:
  // Parses one upper-cased group line (see above). The words are kept as
  // views: the line's text must outlive the set.
  void addGroup(std::string_view line);

  struct Group {
    std::uint32_t begin = 0;        // terms_[begin, requiredEnd): required, line order
    std::uint32_t requiredEnd = 0;  // terms_[requiredEnd, end): excluded, line order
    std::uint32_t end = 0;
  };
  const std::vector<Group>& groups() const { return groups_; }
  std::span<const WordId> required(const Group& group) const {
    return {terms_.data() + group.begin, terms_.data() + group.requiredEnd};
  }
  std::span<const WordId> excluded(const Group& group) const {
    return {terms_.data() + group.requiredEnd, terms_.data() + group.end};
  }

  std::string_view word(WordId id) const { return words_[id]; }
  std::size_t wordCount() const { return words_.size(); }

 private:
  WordId intern(std::string_view word);
  bool repeatsAnEarlierGroup(const Group& group) const;
  std::uint64_t groupHash(const Group& group) const;

  std::vector<std::string_view> words_;
  std::unordered_map<std::string_view, WordId> wordIds_;
  std::vector<WordId> terms_;
  std::vector<Group> groups_;
  std::unordered_multimap<std::uint64_t, std::uint32_t> groupsByHash_;
  std::uint32_t groupsParsed_ = 0;
  std::vector<std::uint32_t> requiredStamps_;  // by word: the last group that required it
  std::vector<std::uint32_t> excludedStamps_;  // by word: the last group that excluded it
};
