// description_words: how one description line of a listing becomes words.
//
// The line is taken with blanks trimmed from both ends and only its first 45
// characters count (kDescriptionWindow): a word that starts later is not
// indexed, and a word that crosses the 45th character is cut there. The
// window is split at the delimiters
//
//      blank  .  ,  :  ;  -  '  (  )  {  }  [  ]  "  tab  line feed
//
// into maximal runs of other characters; runs of delimiters give no empty
// words. A run is indexed when it has at least two characters and starts with
// an ASCII letter or digit (bytes 128-255 do not count as letters). Words are
// handed on exactly as they stand, case and all.
//
// The splitting works on the raw field bytes through a 256-entry table: it
// runs once per record of every listing, so it allocates nothing.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace description_words {

constexpr std::size_t kDescriptionWindow = 45;
constexpr std::string_view kDelimiters = " .,:;-'(){}[]\"\t\n";

constexpr std::array<bool, 256> makeDelimiterTable() {
  std::array<bool, 256> table{};
  for (char c : kDelimiters)
    table[static_cast<unsigned char>(c)] = true;
  return table;
}
inline constexpr std::array<bool, 256> kIsDelimiter = makeDelimiterTable();

inline bool isDelimiter(char c) {
  return kIsDelimiter[static_cast<unsigned char>(c)];
}

// True when a token is indexed: two characters or more, the first an ASCII
// letter or digit.
inline bool isIndexed(std::string_view token) {
  if (token.size() < 2)
    return false;
  char c = token[0];
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The part of a stored description that is indexed: blanks trimmed from both
// ends, then at most the first kDescriptionWindow characters.
inline std::string_view window(std::string_view stored) {
  std::size_t begin = 0;
  std::size_t end = stored.size();
  while (begin < end && stored[begin] == ' ')
    ++begin;
  while (end > begin && stored[end - 1] == ' ')
    --end;
  return stored.substr(begin, std::min(end - begin, kDescriptionWindow));
}

// Calls wordFound(std::string_view) for every indexed word of a stored
// description, in text order.
template <typename WordFound>
void forEachWord(std::string_view stored, WordFound&& wordFound) {
  std::string_view text = window(stored);
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && isDelimiter(text[i]))
      ++i;
    std::size_t start = i;
    while (i < n && !isDelimiter(text[i]))
      ++i;
    std::string_view token = text.substr(start, i - start);
    if (isIndexed(token))
      wordFound(token);
  }
}

}  // namespace description_words
