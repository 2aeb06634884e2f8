// folded_key: the word-wise folding and comparison agree with the byte-wise
// rule of compareKeysNoCase on the bytes where the two could part: the edges
// of A-Z, zero bytes, bytes 128-255, and every length up to 16 and beyond.
#include "index/folded_key.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "index/keyword_tree.h"
#include "tests/support/test_case.h"

namespace {

using folded_key::FoldedKey;

// The byte-wise fold of the word map: the first 16 bytes up to a zero byte,
// A-Z + 32, zero bytes behind.
std::string foldBytewise(const std::string& word) {
  std::string key(16, '\0');
  for (std::size_t i = 0; i < 16 && i < word.size() && word[i] != '\0'; ++i) {
    const char c = word[i];
    key[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  }
  return key;
}

int sign(int value) {
  return (value > 0) - (value < 0);
}

// A 16-byte slot holding text, zero-padded.
std::string slot(const std::string& text) {
  std::string s = text.substr(0, 16);
  s.resize(16, '\0');
  return s;
}

int storedVsKey(const std::string& stored, const std::string& key) {
  const FoldedKey folded(reinterpret_cast<const unsigned char*>(key.data()));
  return sign(folded.storedVsThis(reinterpret_cast<const unsigned char*>(stored.data())));
}

int bytewise(const std::string& stored, const std::string& key) {
  return sign(compareKeysNoCase(stored.data(), key.data(), 16));
}

// Bytes where folding or comparing can go wrong.
const char kEdgeBytes[] = {'\0', 'A', 'B',    'Z',    'a',    'z',    '@',    '[',    '`',    '{',
                           '0',  '~', '\x7F', '\x80', '\xC1', '\xDA', '\xE1', '\xFA', '\xFF', ' '};

std::string randomBytes(std::mt19937& random, std::size_t length) {
  std::string s(length, '\0');
  for (char& c : s)
    c = kEdgeBytes[random() % sizeof kEdgeBytes];
  return s;
}

TEST(FoldedKeyTest, ComparesLikeCompareKeysNoCase) {
  const std::string garbage("ab\0XYZ", 6);  // bytes behind a zero byte
  const TestCase<std::pair<std::string, std::string>, int> cases[] = {
      {{slot("abc"), slot("ABC")}, 0},
      {{slot("abc"), slot("abd")}, -1},
      {{slot("b"), slot("A")}, 1},
      {{slot("_"), slot("A")}, -1},
      {{slot("["), slot("a")}, -1},
      {{slot("@"), slot("a")}, -1},
      {{slot("\xE9"), slot("z")}, 1},
      {{slot("\xC9"), slot("\xE9")}, -1},
      {{slot("abc"), slot("abcd")}, -1},
      {{slot("abcd"), slot("abc")}, 1},
      {{slot("ABCDEFGHIJKLMNOP"), slot("abcdefghijklmnop")}, 0},
      {{slot("abcdefghijklmnoq"), slot("ABCDEFGHIJKLMNOP")}, 1},
      {{slot("abcdefgh"), slot("abcdefghi")}, -1},  // the terminator in the second word
      {{slot(garbage), slot("AB")}, 0},             // nothing counts behind both zeros
      {{slot("AB"), slot(garbage)}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    EXPECT_EQ(bytewise(c.input.first, c.input.second), c.result);
    EXPECT_EQ(storedVsKey(c.input.first, c.input.second), c.result);
  }
  std::mt19937 random(5);
  for (int i = 0; i < 200000; ++i) {
    std::string stored = randomBytes(random, 16);
    std::string key = randomBytes(random, 16);
    const std::size_t shared = random() % 17;  // a common prefix makes late differences
    key.replace(0, shared, stored.substr(0, shared));
    ASSERT_EQ(storedVsKey(stored, key), bytewise(stored, key))
        << testing::PrintToString(stored) << " / " << testing::PrintToString(key);
  }
}

TEST(FoldedKeyTest, FoldWordMatchesTheBytewiseFold) {
  const std::string cases[] = {
      "",      "a",     "Hello",           "ABCDEFGHIJKLMNOPQRST", std::string("ab\0CD", 5),
      "naïve", "@[`{Z", "0123456789abcdef"};
  std::mt19937 random(7);
  std::vector<std::string> words(std::begin(cases), std::end(cases));
  for (int i = 0; i < 100000; ++i)
    words.push_back(randomBytes(random, random() % 21));
  for (const std::string& word : words) {
    unsigned char key[16];
    folded_key::foldWord(word, key);
    ASSERT_EQ(std::string(reinterpret_cast<char*>(key), 16), foldBytewise(word))
        << testing::PrintToString(word);
  }
}

}  // namespace
