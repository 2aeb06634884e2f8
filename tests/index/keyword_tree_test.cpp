// KeywordTree: header and node bytes, duplicates, the three ways a node
// splits, other orders and key lengths, the legacy layout, and what the tree
// writes when.
#include "index/keyword_tree.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "index/file_manager.h"
#include "index/index_check.h"
#include "index/storage_error.h"
#include "tests/index/storage_test.h"

namespace {

class KeywordTreeTest : public StorageTest {};

// The keys of the node at offset (data offset), system layout.
std::vector<std::string> keysOf(const std::string& bytes, std::int32_t offset) {
  std::vector<std::string> keys;
  for (int i = 0; i < wordIn(bytes, offset); ++i) {
    std::string key = bytes.substr(static_cast<std::size_t>(offset + 168 + 16 * i), 16);
    keys.push_back(key.substr(0, key.find('\0')));
  }
  return keys;
}

std::vector<std::string> keyRange(int from, int to, int step) {
  std::vector<std::string> keys;
  for (int k = from; k <= to; k += step)
    keys.push_back("k" + std::to_string(1000 + k).substr(1));
  return keys;
}

TEST_F(KeywordTreeTest, ANewTreeWritesItsHeaderAsTheFirstBlock) {
  FileManager file(path("T.NDX"));
  {
    KeywordTree tree(file);
    EXPECT_EQ(tree.headerOffset(), 282);
  }
  ASSERT_TRUE(file.flush());
  const std::string bytes = readFileBytes(path("T.NDX"));
  ASSERT_EQ(bytes.size(), 322u);
  EXPECT_EQ(wordIn(bytes, 0), 282);   // start
  EXPECT_EQ(wordIn(bytes, 278), 44);  // length word
  const std::int32_t header[] = {-1, -1, 512, 0, 16, 10, 10, -1};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(wordIn(bytes, 282 + 4 * i), header[i]) << i;
  EXPECT_EQ(wordIn(bytes, 282 + 36), 0);  // flags
}

TEST_F(KeywordTreeTest, TheFirstInsertMakesAOneKeyRoot) {
  leaveUnchecked(path("T.NDX"));  // values, not chains
  FileManager file(path("T.NDX"));
  KeywordTree tree(file);
  EXPECT_TRUE(tree.insert("Alpha", 77));
  ASSERT_TRUE(file.flush());
  std::string bytes = readFileBytes(path("T.NDX"));
  EXPECT_EQ(wordIn(bytes, 322), 492);      // the node's block
  EXPECT_EQ(wordIn(bytes, 326), 1);        // count
  EXPECT_EQ(wordIn(bytes, 330), -1);       // child[0]
  EXPECT_EQ(wordIn(bytes, 334), -1);       // child[1]
  EXPECT_EQ(wordIn(bytes, 326 + 88), 77);  // value[0]
  EXPECT_EQ(bytes.substr(326 + 168, 16), std::string("Alpha\0\0\0\0\0\0\0\0\0\0\0", 16));
  EXPECT_EQ(wordIn(bytes, 282), 326);     // the root, written at once
  EXPECT_EQ(wordIn(bytes, 282 + 12), 0);  // entries: written on close
  tree.close();
  EXPECT_EQ(wordAt(path("T.NDX"), 282 + 12), 1);
}

TEST_F(KeywordTreeTest, EqualKeysAreFoundAndNotInsertedTwice) {
  leaveUnchecked(path("T.NDX"));  // values, not chains
  FileManager file(path("T.NDX"));
  KeywordTree tree(file);
  ASSERT_TRUE(tree.insert("Hello", 1));
  ASSERT_TRUE(tree.insert("abcdefghijklmnopqrst", 2));
  const TestCase<std::string, std::pair<std::int32_t, std::string>> cases[] = {
      {"HELLO", {1, "Hello"}},
      {"hello", {1, "Hello"}},
      {"ABCDEFGHIJKLMNOPxyz", {2, "abcdefghijklmnop"}},  // only 16 characters count
      {"abcdefghijklmnop", {2, "abcdefghijklmnop"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::int32_t value = 0;
    std::string stored;
    EXPECT_TRUE(tree.find(c.input, value, &stored));
    EXPECT_EQ(value, c.result.first);
    EXPECT_EQ(stored, c.result.second);
    EXPECT_FALSE(tree.insert(c.input, 99));
  }
  std::int32_t value = 0;
  EXPECT_FALSE(tree.find("abcdefghijklmno", value));
  EXPECT_EQ(value, -1);
  EXPECT_EQ(tree.entries(), 2);
}

// insert() right after a failed find() of the same key takes the way down
// that find() went; after a find() of another key, or a change of the tree, it
// must descend anew. Either way the file holds exactly what inserts alone
// write.
TEST_F(KeywordTreeTest, InsertAfterFindWritesWhatInsertAloneWrites) {
  leaveUnchecked(path("ALONE.NDX"));  // values, not chains
  leaveUnchecked(path("FOUND.NDX"));
  std::mt19937 random(9);
  std::vector<std::string> keys;
  for (int i = 0; i < 600; ++i) {
    std::string key = "w" + std::to_string(random() % 400);
    if (random() % 3 == 0)
      key[0] = 'W';
    keys.push_back(key);
  }
  auto build = [&](const std::string& name, bool findFirst) {
    {
      FileManager file(path(name));
      KeywordTree tree(file);
      std::int32_t value = 0;
      for (std::size_t i = 0; i < keys.size(); ++i) {
        if (findFirst) {
          if (i % 5 == 0)
            tree.find("x" + keys[i], value);  // another key's way down
          if (tree.find(keys[i], value))
            continue;
          if (i % 7 == 0)
            tree.find("y" + keys[i], value);
        }
        tree.insert(keys[i], static_cast<std::int32_t>(i));
      }
    }
    return readFileBytes(path(name));
  };
  const std::string alone = build("ALONE.NDX", false);
  EXPECT_EQ(build("FOUND.NDX", true), alone);
  EXPECT_GT(alone.size(), 10000u);  // a tree of several levels
}

TEST_F(KeywordTreeTest, TheTwentyFirstKeySplitsTheRootIntoTenOneTen) {
  struct Case {
    std::string key;  // inserted into a root holding k010, k020, ..., k200
    std::string up;
    std::vector<std::string> left, right;
  };
  std::vector<std::string> leftWith005 = keyRange(10, 90, 10);
  leftWith005.insert(leftWith005.begin(), "k005");
  std::vector<std::string> leftWith095 = keyRange(10, 90, 10);
  leftWith095.push_back("k095");
  std::vector<std::string> rightWith205 = keyRange(120, 200, 10);
  rightWith205.push_back("k205");
  const Case cases[] = {
      {"k005", "k100", leftWith005, keyRange(110, 200, 10)},            // pos 0 < M
      {"k105", "k105", keyRange(10, 100, 10), keyRange(110, 200, 10)},  // pos = M: it goes up
      {"k205", "k110", keyRange(10, 100, 10), rightWith205},            // pos 20 > M
      {"k095", "k100", leftWith095, keyRange(110, 200, 10)},            // pos 9 < M
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const std::string name = path("SPLIT.NDX");
    std::remove(name.c_str());
    {
      FileManager file(name);
      KeywordTree tree(file);
      for (const std::string& key : keyRange(10, 200, 10))
        ASSERT_TRUE(tree.insert(key, -1));
      ASSERT_TRUE(tree.insert(c.key, -1));
    }
    const std::string bytes = readFileBytes(name);
    EXPECT_EQ(wordIn(bytes, 282), 1310);     // the new root, made last
    EXPECT_EQ(wordIn(bytes, 282 + 12), 21);  // entries
    EXPECT_EQ(keysOf(bytes, 1310), std::vector<std::string>{c.up});
    EXPECT_EQ(wordIn(bytes, 1310 + 4), 326);  // the old root keeps its place, left
    EXPECT_EQ(wordIn(bytes, 1310 + 8), 818);  // the new node, right
    EXPECT_EQ(keysOf(bytes, 326), c.left);
    EXPECT_EQ(keysOf(bytes, 818), c.right);
    const IndexCheck check = checkIndex(name);
    EXPECT_TRUE(check.ok()) << check.problem;
    EXPECT_EQ(check.depth, 2);
  }
}

// Random keys into trees of other shapes: every key is found, and the checker
// finds the tree in order, filled and balanced.
TEST_F(KeywordTreeTest, OtherOrdersAndKeyLengthsStayBalanced) {
  const TestCase<std::pair<int, int>, int> shapes[] = {
      // order, key length -> keys
      {{1, 4}, 600},
      {{2, 6}, 1500},
      {{3, 16}, 2000},
      {{10, 16}, 6000},
  };
  std::mt19937 random(42);
  for (const auto& shape : shapes) {
    const auto [order, keyLength] = shape.input;
    SCOPED_TRACE(testing::Message() << "order " << order << ", key length " << keyLength);
    const std::string name = path("SHAPE.NDX");
    std::remove(name.c_str());
    std::set<std::string> keys;
    {
      FileManager file(name);
      TreeParameters parameters;
      parameters.order = order;
      parameters.keyLength = keyLength;
      parameters.minimumFill = 10;
      KeywordTree tree(file, parameters);
      while (keys.size() < static_cast<std::size_t>(shape.result)) {
        std::string key;
        for (int i = 0; i < keyLength; ++i)
          key += static_cast<char>('a' + random() % 26);
        EXPECT_EQ(tree.insert(key, -1), keys.insert(key).second);
      }
      for (const std::string& key : keys) {
        std::int32_t value = 0;
        ASSERT_TRUE(tree.find(key, value)) << key;
      }
    }
    EXPECT_EQ(wordAt(name, 282 + 24), std::min(order, 10));  // minFill
    const IndexCheck check = checkIndex(name);
    EXPECT_TRUE(check.ok()) << check.problem;
    EXPECT_EQ(check.words, shape.result);
  }
}

TEST(CompareKeysNoCaseTest, FoldsOnlyAsciiLetters) {
  struct Case {
    const char* a;
    const char* b;
    int n;
    int sign;
  };
  const Case cases[] = {
      {"abc", "ABC", 16, 0},
      {"abc", "abd", 16, -1},
      {"b", "A", 16, 1},
      {"_", "A", 16, -1},  // '_' (0x5F) sorts before the folded 'a' (0x61)
      {"[", "a", 16, -1},
      {"\xE9", "z", 16, 1},      // unsigned bytes
      {"\xC9", "\xE9", 16, -1},  // no folding beyond ASCII
      {"abcdefghijklmnopX", "ABCDEFGHIJKLMNOPY", 16, 0},
      {"abc", "abcd", 16, -1},
      {"abc", "abd", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
    const int result = compareKeysNoCase(c.a, c.b, c.n);
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
  }
}

TEST_F(KeywordTreeTest, AnOldHeaderWithoutVersionIsReadAsARootWord) {
  const std::string name = path("LEGACY.NDX");
  {
    FileManager file(name);
    TreeParameters parameters;
    parameters.legacyLayout = true;
    KeywordTree tree(file, parameters);
    EXPECT_TRUE(tree.insert("alpha", -1));
  }
  std::string bytes = readFileBytes(name);
  EXPECT_EQ(bytes.size(), 286u + 492u);
  EXPECT_EQ(wordIn(bytes, 278), 8);    // a 4-byte first block
  EXPECT_EQ(wordIn(bytes, 282), 290);  // the root word
  {
    FileManager file(name);
    KeywordTree tree(file);  // the system's parameters: finds no version 512
    EXPECT_TRUE(tree.legacyLayout());
    std::int32_t value = 0;
    EXPECT_TRUE(tree.find("ALPHA", value));
    EXPECT_TRUE(tree.insert("beta", -1));
  }
  bytes = readFileBytes(name);
  EXPECT_EQ(keysOf(bytes, 290), (std::vector<std::string>{"alpha", "beta"}));
  const IndexCheck check = checkIndex(name);
  EXPECT_TRUE(check.ok()) << check.problem;

  // An empty legacy tree leaves too few bytes for a 40-byte header.
  const std::string empty = path("EMPTYOLD.NDX");
  {
    FileManager file(empty);
    TreeParameters parameters;
    parameters.legacyLayout = true;
    KeywordTree tree(file, parameters);
  }
  ASSERT_EQ(readFileBytes(empty).size(), 286u);
  FileManager file(empty, BinaryFile::Mode::ReadOnly);
  KeywordTree tree(file);
  std::int32_t value = 0;
  EXPECT_FALSE(tree.find("alpha", value));
}

TEST_F(KeywordTreeTest, WritesTheHeaderOnlyWhenItChanged) {
  const std::string name = path("SAME.NDX");
  {
    FileManager file(name);
    KeywordTree tree(file);
    tree.insert("alpha", -1);
  }
  const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), past, 0), 0);
  const std::string before = readFileBytes(name);
  {
    FileManager file(name);  // opened for update, but only searched
    KeywordTree tree(file);
    std::int32_t value = 0;
    EXPECT_TRUE(tree.find("alpha", value));
    EXPECT_FALSE(tree.insert("alpha", -1));
  }
  struct stat st;
  ASSERT_EQ(::stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(readFileBytes(name), before);
}

TEST_F(KeywordTreeTest, FileFailuresRaiseTheirKinds) {
  leaveUnchecked(path("ERR.NDX"));
  const std::string name = path("ERR.NDX");
  {
    FileManager file(name);
    KeywordTree tree(file);
    tree.insert("alpha", -1);
  }
  struct Case {
    const char* what;
    std::function<void()> run;
    FileError::Kind kind;
    std::string message;
  };
  // The tree's header is the file's first block: a damaged start word.
  auto openAt = [&](std::int32_t headerOffset) {
    patchWord(name, 0, headerOffset);
    FileManager file(name, BinaryFile::Mode::ReadOnly);
    KeywordTree tree(file);
  };
  const Case cases[] = {
      {"insert into a read-only file",
       [&] {
         FileManager file(name, BinaryFile::Mode::ReadOnly);
         KeywordTree tree(file);
         tree.insert("beta", -1);
       },
       FileError::Kind::Write, "[WRITEERR] Write error"},
      {"header before the file", [&] { openAt(-8); }, FileError::Kind::Seek,
       "[SEEKERR] Seek error"},
      {"header beyond the file", [&] { openAt(5000); }, FileError::Kind::Read,
       "[READERR] Read error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.run();
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_EQ(e.file(), name);
    }
  }
}

}  // namespace
