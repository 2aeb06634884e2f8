// BinaryFile: opening modes, and its page cache against a plain model of the
// file's bytes.
#include "index/binary_file.h"

#include <filesystem>
#include <random>

#include "tests/index/storage_test.h"

namespace {

class BinaryFileTest : public StorageTest {};

TEST_F(BinaryFileTest, OpensCreatesOnlyWhatIsMissing) {
  {
    BinaryFile file(path("NEW.BIN"));
    EXPECT_TRUE(file.isOpen());
    EXPECT_TRUE(file.isEmpty());
  }
  EXPECT_TRUE(fileExists(path("NEW.BIN")));

  writeFileBytes(path("OLD.BIN"), "abcdef");
  {
    BinaryFile file(path("OLD.BIN"));
    EXPECT_EQ(file.size(), 6);
    EXPECT_TRUE(file.writeAt(2, "XY", 2));
  }
  EXPECT_EQ(readFileBytes(path("OLD.BIN")), "abXYef");

  BinaryFile readOnly(path("OLD.BIN"), BinaryFile::Mode::ReadOnly);
  char bytes[3] = {};
  EXPECT_TRUE(readOnly.readAt(3, bytes, 2));
  EXPECT_EQ(std::string(bytes), "Ye");
  EXPECT_FALSE(readOnly.writeAt(0, "Z", 1));
  EXPECT_TRUE(readOnly.close());
  EXPECT_EQ(readFileBytes(path("OLD.BIN")), "abXYef");

  BinaryFile missing(path("NONE.BIN"), BinaryFile::Mode::ReadOnly);
  EXPECT_FALSE(missing.isOpen());
  EXPECT_FALSE(fileExists(path("NONE.BIN")));
  std::filesystem::create_directory(path("DIR.BIN"));
  BinaryFile directory(path("DIR.BIN"));
  EXPECT_FALSE(directory.isOpen());
  EXPECT_TRUE(BinaryFile::exists(path("DIR.BIN")));
}

TEST_F(BinaryFileTest, PositionedReadsAndWrites) {
  BinaryFile file(path("POS.BIN"));
  unsigned char word[4] = {};
  EXPECT_FALSE(file.writeAt(-1, "\x01", 1));
  EXPECT_TRUE(file.writeAt(8, "\xFE\xFF\xFF\xFF\x07\0\0\0", 8));
  EXPECT_EQ(file.size(), 16);
  EXPECT_TRUE(file.readAt(12, word, 4));
  EXPECT_EQ(word[0], 7);
  EXPECT_TRUE(file.readAt(0, word, 4));
  EXPECT_EQ(word[0], 0);                   // the gap before offset 8 reads as zeros
  EXPECT_FALSE(file.readAt(14, word, 4));  // beyond the end
  EXPECT_TRUE(file.close());
  EXPECT_EQ(readFileBytes(path("POS.BIN")),
            std::string("\0\0\0\0\0\0\0\0\xFE\xFF\xFF\xFF\x07\0\0\0", 16));
  EXPECT_FALSE(file.readAt(0, word, 4));  // closed
}

// Random reads and writes through caches of two pages (almost every access
// evicts a page, some of them dirty), eight pages (the cache grows, then
// evicts) and 64 pages (it grows to hold the whole file); the file must always
// read like the model, and hold exactly the model when closed. Then the same
// file read-only, through caches that take over the page buffers of the ones
// before.
TEST_F(BinaryFileTest, PageCachesBehaveLikeTheFile) {
  for (std::size_t pages : {2, 8, 64}) {
    SCOPED_TRACE(pages);
    writeFileBytes(path("CACHE.BIN"), std::string(5000, 'x'));
    std::string model(5000, 'x');
    std::mt19937 random(3);
    {
      BinaryFile file(path("CACHE.BIN"), BinaryFile::Mode::OpenOrCreate, pages);
      for (int step = 0; step < 3000; ++step) {
        const auto offset = static_cast<std::int32_t>(random() % 60000);
        const std::size_t length = 1 + random() % 9000;
        if (random() % 2 == 0) {
          std::string data(length, '\0');
          for (char& c : data)
            c = static_cast<char>('a' + random() % 26);
          ASSERT_TRUE(file.writeAt(offset, data.data(), length));
          if (model.size() < offset + length)
            model.resize(offset + length, '\0');
          model.replace(static_cast<std::size_t>(offset), length, data);
        } else {
          std::string data(length, '\0');
          const bool inside = offset + length <= model.size();
          ASSERT_EQ(file.readAt(offset, data.data(), length), inside) << step;
          if (inside) {
            ASSERT_EQ(data, model.substr(static_cast<std::size_t>(offset), length)) << step;
          }
        }
        ASSERT_EQ(file.size(), static_cast<std::int64_t>(model.size()));
        if (step % 1000 == 999) {
          ASSERT_TRUE(file.flush());
        }
      }
      EXPECT_TRUE(file.close());
    }
    EXPECT_EQ(readFileBytes(path("CACHE.BIN")), model);
    for (int round = 0; round < 3; ++round) {
      BinaryFile file(path("CACHE.BIN"), BinaryFile::Mode::ReadOnly, pages);
      for (int step = 0; step < 300; ++step) {
        const auto offset = static_cast<std::int32_t>(random() % model.size());
        const std::size_t length = 1 + random() % (model.size() - static_cast<std::size_t>(offset));
        std::string data(length, '\0');
        ASSERT_TRUE(file.readAt(offset, data.data(), length));
        ASSERT_EQ(data, model.substr(static_cast<std::size_t>(offset), length)) << step;
      }
    }
  }
}

}  // namespace
