// query: the search groups of a request and how a group finds its hits.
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
// merged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class IndexFile;
class SearchDirectory;

struct SearchTerm {
  std::string word;                   // as written in the upper-cased line
  std::vector<std::int32_t> records;  // distinct, in chain order, of the last index looked at
};

class SearchGroup {
 public:
  // Parses one upper-cased group line (see above).
  explicit SearchGroup(std::string_view line);

  std::vector<SearchTerm>& required() { return required_; }
  const std::vector<SearchTerm>& required() const { return required_; }
  std::vector<SearchTerm>& excluded() { return excluded_; }
  const std::vector<SearchTerm>& excluded() const { return excluded_; }

  // Refills the records of the terms (required first, then excluded) from
  // one open index; a word the index lacks gets an empty list. When a
  // required word is not in the index, the group can have no hits there: all
  // its terms are emptied without their chains being read.
  void lookUpTerms(IndexFile& index);

  // Adds to the directory's hits every record of the first required word that
  // is in the records of all other required words and of no excluded word,
  // with the first required word. A record already there keeps its word.
  void collectHits(SearchDirectory& directory) const;

 private:
  std::vector<SearchTerm> required_;
  std::vector<SearchTerm> excluded_;
};
