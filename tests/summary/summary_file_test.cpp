// The summary file: its bytes, merging runs into it, and what a damaged file
// gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <random>
#include <set>

#include "summary/summary_file.h"
#include "summary/summary_writer.h"
#include "tests/support/temp_dir.h"

namespace {

using summary_format::wordHash;
using Model = std::map<std::string, std::set<std::uint64_t>>;  // listing -> word hashes

class SummaryFileTest : public testing::Test {
 protected:
  std::string path(int generation) const {
    return dir_.path("SUMMARY." + std::to_string(generation));
  }

  // Writes generation n from generation n - 1 (none for n = 0).
  SummaryWrite write(int generation, std::vector<SummaryListing> listings) {
    std::unique_ptr<SummaryFile> old =
        generation > 0 ? SummaryFile::open(path(generation - 1)) : nullptr;
    const int fd = ::open(path(generation).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    const SummaryWrite result = writeSummary(fd, old.get(), std::move(listings));
    ::close(fd);
    return result;
  }

  static SummaryListing listing(const std::string& name, std::vector<std::uint64_t> hashes,
                                std::uint64_t inode = 7) {
    return {name, {{1, inode, 100, 1700000000, 5}, std::move(hashes)}};
  }

  // The listings of a file as the model holds them.
  static Model contents(const SummaryFile& file) {
    Model model;
    const auto listings = readListings(file);
    EXPECT_TRUE(listings.has_value());
    for (const SummaryListing& l : listings.value_or(std::vector<SummaryListing>{}))
      model[l.name].insert(l.words.hashes.begin(), l.words.hashes.end());
    return model;
  }

  TempDir dir_;
};

TEST_F(SummaryFileTest, WritesTheDrawnExample) {
  const std::uint64_t modem = wordHash("MODEM"), zip = wordHash("zip");
  ASSERT_EQ(write(0, {listing("QL000001", {modem, zip}), listing("QL000002", {zip}, 8)}),
            SummaryWrite::Written);
  const std::string bytes = readFileBytes(path(0));
  ASSERT_EQ(bytes.size(), 220u);
  const std::string modemEntry = std::string("\x02\x00", 2), zipEntry = "\x03\x03";
  const std::string first = modem < zip ? modemEntry : zipEntry;
  const std::string second = modem < zip ? zipEntry : modemEntry;
  EXPECT_EQ(bytes.substr(192 + 8, first.size()), first);
  EXPECT_EQ(bytes.substr(192 + 8 + first.size() + 8, second.size()), second);

  std::unique_ptr<SummaryFile> file = SummaryFile::open(path(0));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->slotIdentity(*file->liveSlot("QL000002")).inode, 8u);
  EXPECT_FALSE(file->liveSlot("QL000003"));
  std::vector<std::uint32_t> slots;
  ASSERT_TRUE(file->slotsOf(wordHash("Zip"), slots));
  EXPECT_EQ(slots, (std::vector<std::uint32_t>{0, 1}));
  ASSERT_TRUE(file->slotsOf(wordHash("fax"), slots));
  EXPECT_TRUE(slots.empty());
}

// A listing is found by its exact name: names that are prefixes of one
// another, bytes above 0x7F (which sort after letters), the longest name a
// slot holds; never by a prefix, a longer name or one with a zero byte.
TEST_F(SummaryFileTest, FindsAListingByItsExactNameOnly) {
  const std::vector<std::string> names = {"QL000001",   "QL0000011",        "QL00001\xE9",
                                          "ql000001",   "QL000001ABCDEFGH", "QL000001ABCDEFG",
                                          "\xFFQL00000"};
  std::vector<SummaryListing> run;
  for (std::size_t i = 0; i < names.size(); ++i)
    run.push_back(listing(names[i], {wordHash("w" + std::to_string(i))}, 100 + i));
  ASSERT_EQ(write(0, std::move(run)), SummaryWrite::Written);
  std::unique_ptr<SummaryFile> file = SummaryFile::open(path(0));
  ASSERT_TRUE(file);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::optional<std::uint32_t> slot = file->liveSlot(names[i]);
    ASSERT_TRUE(slot) << names[i];
    EXPECT_EQ(file->slotIdentity(*slot).inode, 100 + i) << names[i];
  }
  for (std::string_view absent :
       {"QL00000", "QL0000012", "QL000001ABCDEFGHI", "QL00001\xE8", "", "QL000001ABCDEF"}) {
    EXPECT_FALSE(file->liveSlot(absent)) << absent;
  }
  EXPECT_FALSE(file->liveSlot(std::string_view("QL000001\0X", 10)));
  EXPECT_FALSE(file->liveSlot(std::string_view("QL000001\0", 9)));
}

// Runs of random listings over a few words (so that lists grow into bitmaps),
// a listing often recorded again (so that slots are freed and compacted),
// against a model of what the summary must hold. Runs go to an additions file
// that is now and then merged with the main file in one pass, as indexing
// runs do; a listing's entry in the additions is the one that counts.
TEST_F(SummaryFileTest, MergedRunsHoldTheLatestWordsOfEveryListing) {
  std::mt19937 random(15);
  std::vector<std::uint64_t> words;
  for (int i = 0; i < 300; ++i)
    words.push_back(wordHash("W" + std::to_string(i)));
  Model model;
  std::uint32_t largestSlotCount = 0;
  const std::string base = dir_.path("BASE"), additions = dir_.path("ADD");
  auto writeFile = [](const std::string& to, const SummaryFile* old, const SummaryFile* more,
                      std::vector<SummaryListing> run) {
    const std::string temp = to + ".TMP";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<const SummaryFile*> parts;
    if (more != nullptr)
      parts.push_back(more);
    const SummaryWrite result = writeSummary(fd, old, parts, std::move(run));
    ::close(fd);
    std::rename(temp.c_str(), to.c_str());
    return result;
  };
  for (int generation = 0; generation < 80; ++generation) {
    std::vector<SummaryListing> run;
    for (int n = 0; n < 1 + static_cast<int>(random() % 12); ++n) {
      const std::string name = "QL" + std::to_string(100000 + random() % 40);
      std::vector<std::uint64_t> hashes;
      for (int w = 0; w < static_cast<int>(random() % 80); ++w)
        hashes.push_back(words[random() % (w % 2 ? 10 : words.size())]);
      model[name] = std::set<std::uint64_t>(hashes.begin(), hashes.end());
      run.push_back(listing(name, hashes));
    }
    std::unique_ptr<SummaryFile> oldBase = SummaryFile::open(base);
    std::unique_ptr<SummaryFile> oldAdditions = SummaryFile::open(additions);
    if (random() % 3 == 0) {
      ASSERT_EQ(writeFile(base, oldBase.get(), oldAdditions.get(), std::move(run)),
                SummaryWrite::Written);
      ::unlink(additions.c_str());
    } else {
      ASSERT_EQ(writeFile(additions, oldAdditions.get(), nullptr, std::move(run)),
                SummaryWrite::Written);
    }
    Model held;
    for (const std::string& path : {base, additions}) {
      if (std::unique_ptr<SummaryFile> file = SummaryFile::open(path)) {
        for (auto& [name, hashes] : contents(*file))
          held[name] = hashes;  // the additions come second and win
        largestSlotCount = std::max(largestSlotCount, file->slotCount());
      }
    }
    ASSERT_EQ(held, model) << "generation " << generation;
  }
  // Freed slots are dropped once they outnumber the used ones.
  EXPECT_LE(largestSlotCount, 2 * model.size() + 64 + 12);
}

// Hashes crowded into few values of their top bits (small numbers), and the
// same hashes held by several listings, as a run may give the writer's sort:
// every word must still find exactly its listings.
TEST_F(SummaryFileTest, CrowdedHashesFindExactlyTheirListings) {
  std::mt19937 random(7);
  std::map<std::uint64_t, std::set<std::uint32_t>> expected;  // hash -> slots
  std::vector<SummaryListing> run;
  for (std::uint32_t n = 0; n < 4; ++n) {
    std::vector<std::uint64_t> hashes;
    for (int w = 0; w < 3000; ++w) {
      const std::uint64_t hash = n % 2 ? random() % 5000 : random() << 20;
      hashes.push_back(hash);
      expected[hash].insert(n);
    }
    run.push_back(listing("QL00000" + std::to_string(n + 1), hashes));
  }
  ASSERT_EQ(write(0, std::move(run)), SummaryWrite::Written);
  std::unique_ptr<SummaryFile> file = SummaryFile::open(path(0));
  ASSERT_TRUE(file);
  std::vector<std::uint32_t> slots;
  for (const auto& [hash, holders] : expected) {
    ASSERT_TRUE(file->slotsOf(hash, slots));
    ASSERT_EQ(std::set<std::uint32_t>(slots.begin(), slots.end()), holders) << hash;
  }
}

TEST_F(SummaryFileTest, DamageIsFoundNeverTrusted) {
  ASSERT_EQ(write(0, {listing("QL000001", {wordHash("MODEM"), wordHash("ZIP")})}),
            SummaryWrite::Written);
  const std::string sound = readFileBytes(path(0));
  for (std::size_t at = 0; at < sound.size(); ++at) {
    std::string damaged = sound;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    writeFileBytes(path(1), damaged);
    std::unique_ptr<SummaryFile> file = SummaryFile::open(path(1));
    if (!file)
      continue;  // the front did not check out
    // Only a region's bytes are left: its hash must catch the change.
    std::string entries;
    EXPECT_FALSE(file->readRegion(0, entries)) << "byte " << at;
    const int fd = ::open(path(2).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(writeSummary(fd, file.get(), {listing("QL000002", {1})}), SummaryWrite::OldDamaged);
    ::close(fd);
  }
  writeFileBytes(path(1), sound.substr(0, sound.size() - 1));  // cut short
  std::unique_ptr<SummaryFile> file = SummaryFile::open(path(1));
  std::string entries;
  EXPECT_TRUE(!file || !file->readRegion(0, entries));
}

}  // namespace
