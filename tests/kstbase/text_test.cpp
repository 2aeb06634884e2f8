/*
 * Tests the text helpers (trim modes, upper-casing, case-blind comparison) and Tokenizer, which
 * gives the pieces between runs of delimiter characters and an empty piece once the line is used
 * up.
 */
#include "kstbase/text.h"

#include <gtest/gtest.h>

#include "kstbase/tokenizer.h"

#include <string>
#include <vector>

namespace {

// next returns an empty piece only at the end, because runs of delimiters are skipped together, so
// the loop collects every token.
std::vector<std::string> tokens(std::string_view line, std::string_view delimiters) {
  Tokenizer tokenizer(line);
  std::vector<std::string> out;
  for (auto t = tokenizer.next(delimiters); !t.empty(); t = tokenizer.next(delimiters)) {
    out.emplace_back(t);
  }
  return out;
}

TEST(TextTest, TrimModesAndCase) {
  EXPECT_EQ(text::trimmed("  ABC  ", 0), "  ABC  ");
  EXPECT_EQ(text::trimmed("  ABC  ", 1), "ABC  ");
  EXPECT_EQ(text::trimmed("  ABC  ", 2), "  ABC");
  EXPECT_EQ(text::trimmed("  ABC  ", 3), "ABC");
  EXPECT_EQ(text::trimmed("   ", 3), "");
  // Bytes above 127 are left unchanged by toUpper.
  EXPECT_EQ(text::toUpper("modem and \xE9t\xE9"), "MODEM AND \xE9T\xE9");
  EXPECT_TRUE(text::equalsNoCase("Qwerty", "qWERTY"));
  EXPECT_FALSE(text::equalsNoCase("Qwerty", "qWERT"));
}

TEST(TokenizerTest, SplitsAtDelimiterRuns) {
  // These delimiters are those of the indexer's word split. "2" is kept here because Tokenizer
  // does no filtering; one-character words are dropped by description_words.
  const std::string indexer = " .,:;-'(){}[]\"\t\n";
  EXPECT_EQ(tokens("ZIP-file (ver.2), 32-bit!", indexer),
            (std::vector<std::string>{"ZIP", "file", "ver", "2", "32", "bit!"}));
  EXPECT_EQ(tokens("  MODEM \t AND\tFAST  ", " \t\n"),
            (std::vector<std::string>{"MODEM", "AND", "FAST"}));
  EXPECT_TRUE(tokens("   ", " ").empty());
  EXPECT_TRUE(tokens("", " ").empty());
}

}  // namespace
