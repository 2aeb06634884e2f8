// The index checker: a sound index passes with its figures; each kind of
// damage is reported with a message that says where.
#include "index/index_check.h"

#include <functional>

#include "index/index_file.h"
#include "kstbase/console_log.h"
#include "tests/index/storage_test.h"

namespace {

// Builds one small index in SetUp and keeps its bytes, so each test damages or reads a fresh copy
// of the same file.
class IndexCheckTest : public StorageTest {
 protected:
  // 21 words "w00".."w20" in records 1..21 (a root over two leaves), then "w00"
  // in records 30 and 31.
  void SetUp() override {
    // Building writes to the console log; a string sink keeps that out of the test output until
    // the sink is reset below.
    StringSink quiet;
    consoleLog().setSink(&quiet, false);
    IndexFile index(path("GOOD.NDX"), IndexMode::Build);
    for (int i = 0; i < 21; ++i)
      index.addOccurrence("w" + std::to_string(100 + i).substr(1), i + 1);
    index.addOccurrence("w00", 30);
    index.addOccurrence("w00", 31);
    index.close();
    consoleLog().setSink(nullptr, false);
    good_ = readFileBytes(path("GOOD.NDX"));
    // The tree header sits in the first block at 282 and its first word is the root's offset; the
    // root's first child word, at root_+4, gives the left leaf.
    root_ = wordIn(good_, 282);
    left_ = wordIn(good_, root_ + 4);
  }
  std::string good_;
  std::int32_t root_ = 0, left_ = 0;
};

TEST_F(IndexCheckTest, ASoundIndexPasses) {
  const IndexCheck check = checkIndex(path("GOOD.NDX"));
  EXPECT_TRUE(check.ok()) << check.problem;
  // There are 21 distinct words but 23 occurrences, since w00 is in records 1, 30 and 31; the
  // three nodes are the root and its two leaves, hence depth 2.
  EXPECT_EQ(check.words, 21);
  EXPECT_EQ(check.occurrences, 23);
  EXPECT_EQ(check.nodes, 3);
  EXPECT_EQ(check.depth, 2);
}

TEST_F(IndexCheckTest, ReportsTheFirstViolation) {
  const std::int32_t size = static_cast<std::int32_t>(good_.size());
  // left_+88 holds the chain head of the leaf's first key, w00; the head's first word links to the
  // second chain node.
  const std::int32_t head = wordIn(good_, left_ + 88);  // the chain of "w00"
  const std::int32_t second = wordIn(good_, head);
  const std::int32_t right = wordIn(good_, root_ + 8);
  const std::string leaf = "tree node at " + std::to_string(left_);
  const std::string chain = "chain node of \"w00\" at ";
  // Writes value as four bytes at offset, least significant byte first, the order wordIn reads
  // back.
  auto put = [](std::string& bytes, std::int32_t offset, std::int32_t value) {
    for (int i = 0; i < 4; ++i) {
      bytes[static_cast<std::size_t>(offset + i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
  };
  struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
    std::string problem;
  };
  // Each message names the node or block at fault by an offset taken from good_ before any damage.
  const Damage damages[] = {
      {"short file", [](std::string& b) { b.resize(10); },
       "file is 10 bytes, shorter than its header"},
      {"node size", [&](std::string& b) { put(b, 8, 100); },
       "file header: nodeSize 100 is neither 266 nor 90"},
      {"end beyond the file", [&](std::string& b) { put(b, 4, size + 4); },
       "file header: end " + std::to_string(size + 4) + " outside 278.." + std::to_string(size)},
      {"ring magic", [&](std::string& b) { b[12] = 0x11; },
       "free-space node at 12: magic 0x1211, expected 0x1235"},
      {"ring count", [&](std::string& b) { put(b, 12 + 258, 40); },
       "free-space node at 12: count 40 outside 0..32"},
      {"ring entry outside",
       [&](std::string& b) {
         // Makes ring node 12 hold one entry, with its location word at 12+2 and its space word at
         // 12+130, so it describes bytes 5..16 inside the header.
         put(b, 12 + 258, 1);
         put(b, 14, 5);
         put(b, 142, 12);
       },
       "free-space node at 12: free range 5+12 lies outside the used area"},
      {"no tree", [&](std::string& b) { put(b, 0, -1); },
       "file header: start is -1, the file holds no tree"},
      {"leaf count", [&](std::string& b) { put(b, left_, 21); }, leaf + ": count 21 outside 1..20"},
      {"underfilled leaf", [&](std::string& b) { put(b, left_, 9); },
       leaf + ": 9 keys, fewer than 10"},
      {"mixed children", [&](std::string& b) { put(b, root_ + 8, -1); },
       "tree node at " + std::to_string(root_) + ": child 1 breaks the node's leaf/inner kind"},
      {"keys out of order",
       [&](std::string& b) { b[static_cast<std::size_t>(left_ + 168 + 16 + 2)] = '0'; },
       leaf + ": key \"w00\" does not follow \"w00\""},
      {"key padding", [&](std::string& b) { b[static_cast<std::size_t>(left_ + 168 + 10)] = 'x'; },
       leaf + ": key \"w00\" is not padded with zero bytes"},
      {"entries", [&](std::string& b) { put(b, 282 + 12, 22); },
       "tree header: entries 22, but the tree holds 21 keys"},
      {"chain loops", [&](std::string& b) { put(b, second, head); },
       chain + std::to_string(head) + " reached twice"},
      {"chain leaves the file", [&](std::string& b) { put(b, second, 1 << 30); },
       chain + std::to_string(1 << 30) + " lies outside the used area"},
      {"chain block length", [&](std::string& b) { put(b, head - 4, 20); },
       chain + std::to_string(head) + ": length word 20, expected 12"},
      {"chain into a node reached before", [&](std::string& b) { put(b, second, root_); },
       chain + std::to_string(root_) + " reached twice"},
      {"chain into a node reached later", [&](std::string& b) { put(b, second, right); },
       chain + std::to_string(right) + ": length word 492, expected 12"},
      {"unreached block", [&](std::string& b) { put(b, second, -1); },
       "bytes " + std::to_string(wordIn(good_, second) - 4) + ".." +
           std::to_string(wordIn(good_, second) + 7) + " belong to no block"},
      {"end short of the file", [&](std::string& b) { b.append(12, '\0'); },
       "file header: end " + std::to_string(size) + " is not the file length " +
           std::to_string(size + 12)},
  };
  // Every damage starts from an unharmed copy of good_, so each case shows one violation and not a
  // mix with earlier ones.
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::string bytes = good_;
    d.apply(bytes);
    // checkIndexBytes checks the bytes in memory, so no damaged file is written to disk.
    EXPECT_EQ(checkIndexBytes(bytes).problem, d.problem);
  }
}

// What ndxtool dump shows comes through the visitor, words in key order.
TEST_F(IndexCheckTest, VisitsWordsInOrderWithTheirChains) {
  // Keeps each word in visit order and the record chain of the first one, which is w00.
  struct Collect : IndexVisitor {
    std::vector<std::string> words;
    std::vector<std::int32_t> firstChain;
    void word(std::string_view key, std::int32_t,
              const std::vector<std::int32_t>& records) override {
      if (words.empty())
        firstChain = records;
      words.emplace_back(key);
    }
  } collect;
  EXPECT_TRUE(checkIndex(path("GOOD.NDX"), &collect).ok());
  ASSERT_EQ(collect.words.size(), 21u);
  EXPECT_TRUE(std::is_sorted(collect.words.begin(), collect.words.end()));
  // The order is 1, 31, 30: the records come as the chain links them, not sorted, and each
  // occurrence of w00 appears once.
  EXPECT_EQ(collect.firstChain,
            (std::vector<std::int32_t>{1, 31, 30}));  // every node, in chain order
}

}  // namespace
