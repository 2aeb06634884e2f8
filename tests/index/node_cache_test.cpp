// NodeCache: hits, least-recently-used replacement by age, and writes that
// reach the file at once.
#include "index/node_cache.h"

#include "index/file_manager.h"
#include "tests/index/storage_test.h"

namespace {

class NodeCacheTest : public StorageTest {
 protected:
  NodeCacheTest() { blockFilesOnly_ = true; }
};

TEST_F(NodeCacheTest, ReplacesTheOldestSlot) {
  FileManager file(path("C.NDX"));
  std::vector<std::int32_t> nodes;
  for (int i = 0; i < 5; ++i)
    nodes.push_back(file.allocate(8));  // 8-byte "nodes"
  NodeCache cache(file, 3, 8);
  unsigned char buffer[8];
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(cache.read(nodes[static_cast<std::size_t>(i)], buffer));
  EXPECT_EQ(cache.slotOf(nodes[0]), 0);
  EXPECT_EQ(cache.ageOf(0), 2);               // A 2, B 1, C 0
  ASSERT_TRUE(cache.read(nodes[0], buffer));  // a hit: A 0, B 2, C 1
  EXPECT_EQ(cache.ageOf(0), 0);
  EXPECT_EQ(cache.ageOf(1), 2);
  ASSERT_TRUE(cache.read(nodes[3], buffer));  // D replaces B, the oldest
  EXPECT_EQ(cache.slotOf(nodes[1]), -1);
  EXPECT_EQ(cache.slotOf(nodes[3]), 1);
  const unsigned char image[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(cache.write(nodes[4], image));  // E replaces C (age 2 now 3)
  EXPECT_EQ(cache.slotOf(nodes[2]), -1);
  EXPECT_EQ(cache.slotOf(nodes[4]), 2);
  unsigned char onFile[8] = {};
  ASSERT_TRUE(file.readAt(nodes[4], onFile, 8));  // written through at once
  EXPECT_EQ(std::string(onFile, onFile + 8), std::string(image, image + 8));
  ASSERT_TRUE(cache.read(nodes[4], buffer));
  EXPECT_EQ(std::string(buffer, buffer + 8), std::string(image, image + 8));
}

TEST_F(NodeCacheTest, FailedReadsAndWritesHoldNothing) {
  FileManager file(path("C.NDX"));
  NodeCache cache(file, 2, 8);
  unsigned char buffer[8] = {};
  EXPECT_FALSE(cache.read(100000, buffer));  // beyond the file
  EXPECT_EQ(cache.slotOf(100000), -1);
  EXPECT_FALSE(cache.read(-4, buffer));
  EXPECT_FALSE(cache.write(-4, buffer));
}

}  // namespace
