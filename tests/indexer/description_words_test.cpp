#include "indexer/description_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_case.h"

namespace {

std::vector<std::string> wordsOf(const std::string& stored) {
  std::vector<std::string> words;
  description_words::forEachWord(stored, [&](std::string_view w) { words.emplace_back(w); });
  return words;
}

using Words = std::vector<std::string>;

TEST(DescriptionWordsTest, SplitsFiltersAndCutsAt45) {
  const std::string forty(40, 'x');
  const TestCase<std::string, Words> cases[] = {
      {"ZIP-file (ver.2), 32-bit!", {"ZIP", "file", "ver", "32", "bit!"}},
      {"ab;cd:ef,gh'ij\"kl{mn}op[qr]st(uv)wx\tyz\n09",
       {"ab", "cd", "ef", "gh", "ij", "kl", "mn", "op", "qr", "st", "uv", "wx", "yz", "09"}},
      {"a b;c 1 x9 _under \x81"
       "bc C++ a/b",
       {"x9", "C++", "a/b"}},
      // The window: a word crossing the 45th character is cut there, a word
      // after it is not seen.
      {forty + " abcdefghij klm", {forty, "abcd"}},
      // Blanks at both ends are trimmed before the window is taken.
      {std::string(20, ' ') + forty + " abcdefghij", {forty, "abcd"}},
      {forty + "      " + std::string(30, ' '), {forty}},
      {"  ...  --  ", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(wordsOf(c.input), c.result);
  }
}

}  // namespace
