// FileManager: the header and ring of a new file, blocks cut from the end, and
// the free-space ring: giving back, merging, handing out, nodes leaving and
// joining the ring, in both node layouts.
#include "index/file_manager.h"

#include <cstdio>
#include <ostream>

#include "index/coding.h"
#include "index/index_check.h"
#include "kstbase/check.h"
#include "tests/index/storage_test.h"

namespace {

struct RingNode {
  std::int32_t offset;
  std::vector<std::pair<std::int32_t, std::int32_t>> entries;  // loc, space
  std::int32_t next;
  bool operator==(const RingNode&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RingNode& node) {
  out << "{" << node.offset << ":";
  for (const auto& [loc, space] : node.entries)
    out << " " << loc << "+" << space;
  return out << " -> " << node.next << "}";
}

// The ring as the file holds it, from offset 12 around to 12.
std::vector<RingNode> ringOf(const std::string& path) {
  const std::string bytes = readFileBytes(path);
  const std::int32_t nodeSize = wordIn(bytes, 8);
  const int spaceAt = nodeSize == 266 ? 130 : 42;
  const int countAt = nodeSize == 266 ? 258 : 82;
  std::vector<RingNode> ring;
  std::int32_t offset = 12;
  do {
    RingNode node{offset, {}, wordIn(bytes, offset + nodeSize - 4)};
    for (int i = 0; i < wordIn(bytes, offset + countAt); ++i) {
      node.entries.emplace_back(wordIn(bytes, offset + 2 + 4 * i),
                                wordIn(bytes, offset + spaceAt + 4 * i));
    }
    ring.push_back(node);
    offset = node.next;
  } while (offset != 12 && ring.size() < 10);
  return ring;
}

class FileManagerTest : public StorageTest {
 protected:
  FileManagerTest() { blockFilesOnly_ = true; }
};

TEST_F(FileManagerTest, ANewFileHasTheHeaderAndAnEmptyRingNode) {
  { FileManager file(path("NEW.NDX")); }
  std::string expected(278, '\0');
  auto* p = reinterpret_cast<unsigned char*>(expected.data());
  putInt32(p, -1);
  putInt32(p + 4, 278);
  putInt32(p + 8, 266);
  putUint16(p + 12, 0x1235);
  putInt32(p + 12 + 262, 12);
  EXPECT_EQ(readFileBytes(path("NEW.NDX")), expected);
}

TEST_F(FileManagerTest, AllocateCutsBlocksFromTheEnd) {
  struct Step {
    std::int32_t request, data, lengthWord, endAfter;
  };
  const Step steps[] = {
      // request  data  length word  end after
      {40, 282, 44, 322}, {488, 326, 492, 814}, {8, 818, 12, 826},
      {0, 830, 4, 830},   {5, 834, 12, 842},
  };
  FileManager file(path("NEW.NDX"));
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "allocate(" << s.request << ")");
    EXPECT_EQ(file.allocate(s.request), s.data);
    ASSERT_TRUE(file.flush());
    EXPECT_EQ(wordAt(path("NEW.NDX"), s.data - 4), s.lengthWord);
    EXPECT_EQ(wordAt(path("NEW.NDX"), 4), s.endAfter);
    EXPECT_EQ(wordAt(path("NEW.NDX"), 0), 282);  // start: the first block ever
  }
  EXPECT_EQ(file.start(), 282);
}

// A new file with the first block and four 12-byte blocks A-D at 326, 338, 350, 362.
class RingTest : public FileManagerTest {
 protected:
  void SetUp() override {
    file_.reset();
    std::remove(path("RING.NDX").c_str());
    file_ = std::make_unique<FileManager>(path("RING.NDX"));
    file_->allocate(40);
    for (std::int32_t expected : {326, 338, 350, 362})
      ASSERT_EQ(file_->allocate(8), expected);
  }
  std::vector<RingNode> ring() {
    EXPECT_TRUE(file_->flush());
    return ringOf(path("RING.NDX"));
  }
  std::int32_t wordOnDisk(std::size_t offset) {
    EXPECT_TRUE(file_->flush());
    return wordAt(path("RING.NDX"), offset);
  }
  std::unique_ptr<FileManager> file_;
};

TEST_F(RingTest, TheFirstBlockAndMinusOneAreNeverTakenBack) {
  ASSERT_TRUE(file_->flush());
  const std::string before = readFileBytes(path("RING.NDX"));
  file_->deallocate(282);
  file_->deallocate(-1);
  ASSERT_TRUE(file_->flush());
  EXPECT_EQ(readFileBytes(path("RING.NDX")), before);
}

TEST_F(RingTest, ABlockAtTheEndLowersEndAndLeavesTheRing) {
  file_->deallocate(362);
  EXPECT_EQ(file_->end(), 358);
  EXPECT_EQ(ring(), (std::vector<RingNode>{{12, {}, 12}}));
  EXPECT_EQ(wordOnDisk(4), 358);
  // Free ranges that now touch the end stay in the ring.
  file_->deallocate(338);
  file_->deallocate(350);
  EXPECT_EQ(file_->end(), 346);
  EXPECT_EQ(ring(), (std::vector<RingNode>{{12, {{334, 12}}, 12}}));
}

TEST_F(RingTest, NeighboursMergeInEitherOrder) {
  const TestCase<std::vector<std::int32_t>, std::vector<RingNode>> cases[] = {
      {{326, 338}, {{12, {{322, 24}}, 12}}},  // the range follows an entry
      {{338, 326}, {{12, {{322, 24}}, 12}}},  // the range precedes an entry
      {{326, 350}, {{12, {{322, 12}, {346, 12}}, 12}}},
      {{350, 326, 338}, {{12, {{322, 36}}, 12}}},  // closes the gap: two entries merge
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    SetUp();
    for (std::int32_t offset : c.input)
      file_->deallocate(offset);
    EXPECT_EQ(ring(), c.result);
  }
}

TEST_F(RingTest, AllocateCutsFromTheFrontAndHandsOutSmallRests) {
  file_->deallocate(326);
  file_->deallocate(338);               // ring: 322+24
  EXPECT_EQ(file_->allocate(12), 326);  // 16 bytes, a rest of 8 stays
  EXPECT_EQ(ring(), (std::vector<RingNode>{{12, {{338, 8}}, 12}}));
  EXPECT_EQ(wordOnDisk(322), 16);
  EXPECT_EQ(file_->allocate(0), 342);  // 4 bytes wanted, the whole 8 handed out
  EXPECT_EQ(wordOnDisk(338), 8);
  EXPECT_EQ(ring(), (std::vector<RingNode>{{12, {}, 12}}));
  EXPECT_EQ(file_->allocate(8), 374);  // the ring is empty again: from the end
  EXPECT_EQ(file_->end(), 382);
}

// Opens a new file whose header says 90-byte nodes (10 entries each).
void writeLegacyRingFile(const std::string& path) {
  std::string bytes(102, '\0');
  auto* p = reinterpret_cast<unsigned char*>(bytes.data());
  putInt32(p, -1);
  putInt32(p + 4, 102);
  putInt32(p + 8, 90);
  putUint16(p + 12, 0x1234);
  putInt32(p + 12 + 86, 12);
  writeFileBytes(path, bytes);
}

TEST_F(FileManagerTest, NodesJoinAndLeaveTheRing) {
  writeLegacyRingFile(path("OLD.NDX"));
  FileManager file(path("OLD.NDX"));
  EXPECT_EQ(file.nodeSize(), 90);
  EXPECT_EQ(file.allocate(8), 106);  // start
  std::vector<std::int32_t> blocks;  // 24 blocks of 12 bytes from 114 on
  for (int i = 0; i < 24; ++i)
    blocks.push_back(file.allocate(8));
  ASSERT_EQ(blocks[0], 118);
  ASSERT_EQ(file.end(), 402);
  std::vector<std::pair<std::int32_t, std::int32_t>> full;
  for (int i = 0; i < 20; i += 2) {
    file.deallocate(blocks[static_cast<std::size_t>(i)]);
    full.emplace_back(blocks[static_cast<std::size_t>(i)] - 4, 12);
  }
  auto ring = [&] {
    EXPECT_TRUE(file.flush());
    return ringOf(path("OLD.NDX"));
  };
  EXPECT_EQ(ring(), (std::vector<RingNode>{{12, full, 12}}));

  // The eleventh range finds node 12 full: a new node is cut from the end.
  file.deallocate(blocks[20]);
  EXPECT_EQ(file.end(), 494);
  EXPECT_EQ(ring(), (std::vector<RingNode>{{12, full, 402}, {402, {{354, 12}}, 12}}));

  // Emptied, node 402 leaves the ring; its 90 bytes find node 12 still full,
  // so they go into yet another new node.
  EXPECT_EQ(file.allocate(8), 358);
  EXPECT_EQ(file.end(), 586);
  EXPECT_EQ(ring(), (std::vector<RingNode>{{12, full, 494}, {494, {{402, 90}}, 12}}));

  // A request that fits nowhere walks to node 12; ten more empty node 12, and
  // its successor moves into offset 12, taking back its old place.
  EXPECT_EQ(file.allocate(200), 590);
  for (const auto& entry : full)
    EXPECT_EQ(file.allocate(8), entry.first + 4);
  EXPECT_EQ(ring(), (std::vector<RingNode>{{12, {{402, 90}, {494, 90}}, 12}}));
}

TEST_F(FileManagerTest, AFullWideNodeAddsANodeOnThe33rdRange) {
  FileManager file(path("WIDE.NDX"));
  file.allocate(40);
  std::vector<std::int32_t> blocks;
  for (int i = 0; i < 68; ++i)
    blocks.push_back(file.allocate(8));
  const std::int32_t end = file.end();
  for (int i = 0; i < 66; i += 2)
    file.deallocate(blocks[static_cast<std::size_t>(i)]);
  ASSERT_TRUE(file.flush());
  const auto ring = ringOf(path("WIDE.NDX"));
  ASSERT_EQ(ring.size(), 2u);
  EXPECT_EQ(ring[0].entries.size(), 32u);
  EXPECT_EQ(ring[0].next, end);
  EXPECT_EQ(ring[1], (RingNode{end, {{blocks[64] - 4, 12}}, 12}));
  EXPECT_EQ(file.end(), end + 268);  // a node's block: 262 bytes requested
}

TEST_F(FileManagerTest, RejectsDamagedHeadersAndNodes) {
  leaveUnchecked(path("BAD.NDX"));
  struct Case {
    const char* what;
    std::vector<std::int32_t> words;
    std::string message;
  };
  const Case cases[] = {
      {"unknown node size", {-1, 278, 100}, "[FLIST] Free list size error: expected 266, got 100"},
      {"short header", {-1, 278}, "[READERR] Read error"},
      {"no node behind the header", {-1, 278, 266}, "[READERR] Read error"},
      {"wrong magic for 90",
       {-1, 102, 90, 0x1235},
       "[MAGIC] Bad magic number: 4661 (should be 4660)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::int32_t> words = c.words;
    if (words.size() == 4)
      words.resize(3 + 90 / 4 + 1, 0);
    writeWords(path("BAD.NDX"), words);
    try {
      FileManager file(path("BAD.NDX"));
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

TEST_F(FileManagerTest, ARingThatLoopsEndsWithAnError) {
  leaveUnchecked(path("LOOP.NDX"));
  writeLegacyRingFile(path("LOOP.NDX"));
  {
    FileManager file(path("LOOP.NDX"));
    file.allocate(8);
    for (int i = 0; i < 24; ++i)
      file.allocate(8);
    for (int i = 0; i < 22; i += 2)
      file.deallocate(118 + 12 * i);  // adds node 402
  }
  EXPECT_TRUE(checkFreeSpace(path("LOOP.NDX")).ok());
  patchWord(path("LOOP.NDX"), 402 + 86, 402);  // 12 -> 402 -> 402 -> ...
  EXPECT_EQ(checkFreeSpace(path("LOOP.NDX")).problem,
            "free-space ring: free-space node at 402 reached twice");
  FileManager file(path("LOOP.NDX"));
  file.allocate(8);  // from node 12
  expectThrowWithMessage<InternalError>([&] { file.allocate(100); },
                                        "[FLIST] Free list loops at 402");
}

TEST_F(FileManagerTest, WithoutAFileItRefusesBlocks) {
  FileManager file(path("NODIR/X.NDX"));
  EXPECT_FALSE(file.isOpen());
  EXPECT_EQ(file.nodeSize(), 0);
  try {
    file.allocate(8);
    ADD_FAILURE() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.kind(), FileError::Kind::Write);
    EXPECT_EQ(std::string(e.what()), "[WRITEERR] Write error");
    EXPECT_EQ(e.file(), path("NODIR/X.NDX"));
  }
  EXPECT_THROW(file.deallocate(300), FileError);
}

TEST_F(FileManagerTest, ANegativeRequestIsAProgrammingError) {
  FileManager file(path("NEG.NDX"));
  EXPECT_THROW(file.allocate(-1), AssertionFailure);
}

}  // namespace
