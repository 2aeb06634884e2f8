// ReadCache: every read against a plain model of the file's bytes, and how
// many reads a chain walk costs, sparse or dense.
#include "index/read_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>

#include "tests/index/storage_test.h"

namespace {

class ReadCacheTest : public StorageTest {
 protected:
  // A file of `size` bytes that differ from their neighbours; opened.
  int makeFile(std::size_t size) {
    model_.resize(size);
    for (std::size_t i = 0; i < size; ++i)
      model_[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    writeFileBytes(path("DATA.BIN"), model_);
    fd_ = ::open(path("DATA.BIN").c_str(), O_RDONLY);
    return fd_;
  }
  void TearDown() override {
    if (fd_ >= 0)
      ::close(fd_);
    StorageTest::TearDown();
  }
  std::string model_;
  int fd_ = -1;
};

TEST_F(ReadCacheTest, EveryReadGivesTheFileBytesOrFailsBeyondTheEnd) {
  ReadCache cache(makeFile(3 * ReadCache::kMaxBytes / 2));  // extents are dropped on the way
  std::mt19937 random(7);
  const auto size = static_cast<std::int64_t>(model_.size());
  for (int step = 0; step < 5000; ++step) {
    const std::size_t count = step % 3 == 0 ? 1 + random() % 700 : 1 + random() % 12;
    // Mostly inside, some across the end or wholly beyond it, a few negative.
    const std::int64_t offset =
        static_cast<std::int64_t>(random() % (model_.size() + 64)) - (step % 97 == 0 ? 100 : 0);
    std::string data(count, '?');
    const bool inside = offset >= 0 && offset + static_cast<std::int64_t>(count) <= size;
    ASSERT_EQ(cache.read(offset, data.data(), count), inside) << step;
    if (inside)
      ASSERT_EQ(data, model_.substr(static_cast<std::size_t>(offset), count)) << step;
    else
      ASSERT_EQ(data, std::string(count, '?')) << step;  // nothing transferred
  }
}

// A chain walks backwards through the file: one node in every `gap` bytes.
int readsOfWalk(ReadCache& cache, std::int64_t from, std::int64_t gap, const std::string& model) {
  for (std::int64_t offset = from; offset >= 0; offset -= gap) {
    char node[8];
    EXPECT_TRUE(cache.read(offset, node, sizeof node));
    EXPECT_EQ(std::string(node, 8), model.substr(static_cast<std::size_t>(offset), 8));
  }
  return cache.readsMade();
}

TEST_F(ReadCacheTest, AChainWalkReadsLargePiecesWhenDenseAndSmallOnesWhenSparse) {
  makeFile(2 * 1024 * 1024);
  {
    ReadCache dense(fd_);  // 170,000 nodes 12 bytes apart
    EXPECT_LE(readsOfWalk(dense, 2 * 1024 * 1024 - 12, 12, model_), 40);
  }
  {
    ReadCache sparse(fd_);  // 200 nodes 10 KiB apart: one small read each
    EXPECT_EQ(readsOfWalk(sparse, 200 * 10240 - 8, 10240, model_), 200);
  }
  {
    // Tree nodes are read as asked: two in one place are two reads.
    ReadCache exact(fd_);
    char node[488];
    ASSERT_TRUE(exact.read(5000, node, sizeof node));
    ASSERT_TRUE(exact.read(5488, node, sizeof node));
    ASSERT_TRUE(exact.read(5000, node, sizeof node));  // held
    EXPECT_EQ(exact.readsMade(), 2);
  }
}

}  // namespace
