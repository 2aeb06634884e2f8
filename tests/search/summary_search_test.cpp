// Searches with the listing summary: the same response as without it in
// every case, and indexes left closed only where that is safe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <sstream>

#include "index/index_file.h"
#include "index/index_path.h"
#include "index/open_folders.h"
#include "kstbase/dos_path.h"
#include "search/search_request.h"
#include "summary/listing_skipper.h"
#include "summary/summary_batch.h"
#include "summary/summary_file.h"
#include "summary/summary_store.h"
#include "tests/search/search_fixture.h"

namespace {

using Records = std::vector<std::pair<std::int32_t, std::string>>;  // record, its words

class SummarySearchTest : public SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    ASSERT_EQ(::mkdir("INDEXES", 0777), 0);
    for (char d = '0'; d <= '9'; ++d)
      ASSERT_EQ(::mkdir((std::string("INDEXES/") + d).c_str(), 0777), 0);
  }

  // Builds the listing's index the way the indexer does (as .$$$, renamed).
  void buildIndex(const std::string& listing, const Records& records) {
    const std::string building = literalDosPath(buildingIndexPath(listing));
    {
      IndexFile index(buildingIndexPath(listing), IndexMode::Build);
      for (const auto& [record, words] : records) {
        std::istringstream in(words);
        for (std::string word; in >> word;)
          index.addOccurrence(word, record);
      }
      index.close();
    }
    ASSERT_EQ(std::rename(building.c_str(), literalDosPath(indexPath(listing)).c_str()), 0);
    consoleLog().flush();
    console_.clear();
  }

  // Records the listings' indexes as an indexing run does.
  static void record(const std::vector<std::string>& listings) {
    SummaryBatch batch;
    for (const std::string& listing : listings)
      SummaryBatch::noteIndexed(listing);
  }

  std::string answer(const std::string& request) {
    writeFileBytes(dir_.path("REQ.ZQS"), request);
    runSearchRequest("REQ");
    return readFileBytes(dir_.path("REQ.RES"));
  }

  // The response with the summary in place and with it moved away.
  std::pair<std::string, std::string> withAndWithout(const std::string& request) {
    const std::string with = answer(request);
    for (const char* name : {"INDEXES/SUMMARY.DAT", "INDEXES/SUMMARY.ADD"})
      std::rename(name, (std::string(name) + ".AWAY").c_str());
    const std::string without = answer(request);
    for (const char* name : {"INDEXES/SUMMARY.DAT", "INDEXES/SUMMARY.ADD"})
      std::rename((std::string(name) + ".AWAY").c_str(), name);
    return {with, without};
  }

  // Whether the listing's index is left closed; the same whether its index
  // is looked at by its path or from the held index folders.
  static bool skips(const std::vector<std::vector<std::string_view>>& groups,
                    std::string_view listing) {
    const OpenFolders folders(indexFolders());
    const bool skipped = ListingSkipper(groups).canSkip(listing);
    EXPECT_EQ(ListingSkipper(groups, &folders).canSkip(listing), skipped) << listing;
    return skipped;
  }
};

const Records kModems = {{1, "modem fast"}, {2, "Modem ISDN"}, {3, "VeryLongWordABCDEFGHIJ"}};
const Records kGames = {{1, "chess board"}, {2, "not a modem game"}, {7, "zip chess"}};

TEST_F(SummarySearchTest, SkipsOnlyListingsWhereNoGroupCanMatch) {
  buildIndex("QL000001", kModems);
  buildIndex("QL000002", kGames);
  record({"QL000001", "QL000002"});
  const std::string_view withNul("ISDN\0ZZ", 7);
  struct Case {
    std::vector<std::vector<std::string_view>> groups;  // the required words of each group
    bool skip1, skip2;                                  // QL000001 (modems), QL000002 (games)
  };
  const Case cases[] = {
      {{{"MODEM"}}, false, false},
      {{{"CHESS"}}, true, false},
      {{{"MODEM", "FAST"}}, false, true},          // AND: both words needed
      {{{"CHESS"}, {"FAST"}}, false, false},       // either group may match
      {{{"NOT"}}, true, false},                    // "NOT MODEM": NOT is the required word
      {{{"verylongwordabcdefXYZ"}}, false, true},  // 16 characters count, in any case
      {{{"VERYLONGWORDABC"}}, true, true},         // 15 characters: another word
      {{}, true, true},                            // no group: nothing can match
      {{{}, {"ZIP"}}, true, false},                // a group without words matches nowhere
      {{{withNul}}, false, true},                  // up to a NUL byte, as the index compares
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.groups));
    EXPECT_EQ(skips(c.groups, "QL000001"), c.skip1);
    EXPECT_EQ(skips(c.groups, "QL000002"), c.skip2);
  }
}

TEST_F(SummarySearchTest, OpensTheIndexWheneverTheSummaryCannotBeTrusted) {
  const std::vector<std::vector<std::string_view>> chess = {{"CHESS"}};
  struct Case {
    std::string name;
    std::function<void()> change;
  };
  const std::vector<Case> cases = {
      {"no summary", [] { ::unlink("INDEXES/SUMMARY.DAT"); }},
      {"index copied over by hand",
       [] {
         const std::string bytes = readFileBytes("INDEXES/1/QL000001.NDX");
         ::unlink("INDEXES/1/QL000001.NDX");
         writeFileBytes("INDEXES/1/QL000001.NDX", bytes);
       }},
      {"index rewritten in place (same size)",
       [] { writeFileBytes("INDEXES/1/QL000001.NDX", readFileBytes("INDEXES/1/QL000001.NDX")); }},
      {"index touched", [] { ::chmod("INDEXES/1/QL000001.NDX", 0600); }},
      {"index removed", [] { ::unlink("INDEXES/1/QL000001.NDX"); }},
      {"a byte of the summary's slots changed",
       [] {
         std::string bytes = readFileBytes("INDEXES/SUMMARY.DAT");
         bytes[64 + 20] ^= 1;
         writeFileBytes("INDEXES/SUMMARY.DAT", bytes);
       }},
      {"a byte of a word region changed",
       [] {
         std::string bytes = readFileBytes("INDEXES/SUMMARY.DAT");
         bytes[bytes.size() - 12] ^= 0x40;
         writeFileBytes("INDEXES/SUMMARY.DAT", bytes);
       }},
      {"summary cut short",
       [] {
         std::string bytes = readFileBytes("INDEXES/SUMMARY.DAT");
         writeFileBytes("INDEXES/SUMMARY.DAT", bytes.substr(0, bytes.size() - 1));
       }},
      {"summary of another format", [] { writeFileBytes("INDEXES/SUMMARY.DAT", "ZSUM"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    buildIndex("QL000001", kModems);
    buildIndex("QL000002", kGames);
    record({"QL000001", "QL000002"});
    ASSERT_TRUE(skips(chess, "QL000001"));
    c.change();
    EXPECT_FALSE(skips(chess, "QL000001"));
    EXPECT_FALSE(skips(chess, "QL000003"));  // never recorded
    ::unlink("INDEXES/SUMMARY.DAT");
  }
}

TEST_F(SummarySearchTest, ResponsesAreThoseOfASearchWithoutTheSummary) {
  buildIndex("QL000001", kModems);
  buildIndex("QL000002", kGames);
  buildIndex("QL000003", {{5, "modem chess zip"}});
  record({"QL000001", "QL000002"});  // QL000003 is not in the summary
  const std::string listings =
      "<SEARCH>\nQL000001.DBF Modems\nQL000002.DBF Games\nQL000003.DBF Mixed\n"
      "QL000002.DBF Games again\nQL000009.DBF No index\n";
  for (const std::string groups : {"chess\n", "modem\n", "NOT modem\n", "modem AND chess\nzip\n",
                                   "verylongwordabcdefgh\n", "chess AND NOT zip\n", "nothing\n"}) {
    SCOPED_TRACE(groups);
    const auto [with, without] = withAndWithout(groups + listings);
    EXPECT_EQ(with, without);
  }
  EXPECT_NE(answer("chess\n" + listings).find("QL000002.DBF Games again"), std::string::npos);
}

// Runs after the first append parts to the log (SUMMARY.ADD); a listing
// recorded again in a later part is judged by the entry that matches its
// index. What an interrupted append leaves at the end of the log is ignored,
// and cut off by the next run. Enough runs merge the log's parts into one,
// and the log into SUMMARY.DAT.
TEST_F(SummarySearchTest, RunsAppendToTheLogWhichIsMergedInTurn) {
  const std::vector<std::vector<std::string_view>> modem = {{"MODEM"}}, chess = {{"CHESS"}};
  auto parts = [] {
    return SummaryFile::openLog(literalDosPath(summary_store::kAdditionsPath)).parts.size();
  };
  buildIndex("QL000001", kModems);
  buildIndex("QL000002", kGames);
  buildIndex("QL000003", {{5, "modem chess zip"}});
  record({"QL000001", "QL000002", "QL000003"});
  EXPECT_EQ(parts(), 0u);
  const Records chessOnly = {{1, "chess board"}, {4, "zip chess"}};
  buildIndex("QL000001", chessOnly);  // now chess, no longer modem
  record({"QL000001"});
  EXPECT_EQ(parts(), 1u);
  EXPECT_TRUE(skips(modem, "QL000001"));
  EXPECT_FALSE(skips(chess, "QL000001"));

  // An append cut short: the bytes behind the sound part are passed over.
  const std::string log = literalDosPath(summary_store::kAdditionsPath);
  const std::string sound = readFileBytes(log);
  writeFileBytes(log, sound + sound.substr(0, sound.size() / 2));
  EXPECT_EQ(parts(), 1u);
  EXPECT_TRUE(skips(modem, "QL000001"));
  buildIndex("QL000002", kModems);
  record({"QL000002"});
  EXPECT_EQ(parts(), 2u);
  EXPECT_EQ(readFileBytes(log).substr(0, sound.size()), sound);
  EXPECT_TRUE(skips(chess, "QL000002"));
  EXPECT_TRUE(skips(modem, "QL000001"));

  // Many small runs: the parts are merged into one now and then, and the
  // log into the summary when it outgrows it; every entry stays right.
  std::size_t most = 0;
  bool merged = false;
  for (int run = 0; run < 40; ++run) {
    const std::string listing = "QL00001" + std::to_string(run % 10);
    Records records;
    for (int r = 1; r <= 30; ++r)
      records.emplace_back(r, "word" + std::to_string(run * 100 + r) + (run % 2 ? " modem" : ""));
    buildIndex(listing, records);
    record({listing});
    most = std::max(most, parts());
    merged = merged || !dosFileExists(summary_store::kAdditionsPath);
    EXPECT_EQ(skips(modem, listing), run % 2 == 0) << run;
    EXPECT_FALSE(skips({{"WORD" + std::to_string(run * 100 + 1)}}, listing)) << run;
  }
  EXPECT_EQ(most, 16u);
  EXPECT_TRUE(merged);
  EXPECT_TRUE(skips(modem, "QL000001"));
  EXPECT_FALSE(skips(chess, "QL000001"));
}

// Random listings and requests; some indexes are rebuilt after they were
// recorded, some recorded by a later run (a part of the log), some never.
TEST_F(SummarySearchTest, RandomRequestsGiveTheSameResponseWithAndWithoutTheSummary) {
  std::mt19937 random(20260115);
  const std::vector<std::string> vocabulary = {"modem",
                                               "MODEM",
                                               "fast",
                                               "isdn",
                                               "zip",
                                               "chess",
                                               "not",
                                               "and",
                                               "game",
                                               "x",
                                               "CommunicationsAB",
                                               "communicationsabXY",
                                               "communicationsa",
                                               "board",
                                               "fax"};
  auto word = [&] { return vocabulary[random() % vocabulary.size()]; };
  auto listingName = [](int i) { return "QL00000" + std::to_string(i); };
  auto buildRandom = [&](int i) {
    Records records;
    for (int r = 1; r <= 1 + static_cast<int>(random() % 6); ++r) {
      std::string words;
      for (int w = 0; w < 1 + static_cast<int>(random() % 3); ++w)
        words += word() + " ";
      records.emplace_back(r, words);
    }
    buildIndex(listingName(i), records);
  };
  for (int round = 0; round < 24; ++round) {
    std::vector<std::string> recorded;
    for (int i = 0; i < 10; ++i) {
      if (round == 0 || random() % 3 == 0) {
        buildRandom(i);
        if (random() % 4 != 0)
          recorded.push_back(listingName(i));
      }
    }
    record(recorded);
    for (int request = 0; request < 10; ++request) {
      std::string text;
      for (int g = 0; g < 1 + static_cast<int>(random() % 3); ++g) {
        text += word();
        for (int t = 0; t < static_cast<int>(random() % 3); ++t)
          text += (random() % 2 ? " AND " : " NOT ") + word();
        text += "\n";
      }
      text += "<SEARCH>\n";
      for (int d = 0; d < 1 + static_cast<int>(random() % 12); ++d)
        text += listingName(static_cast<int>(random() % 11)) + ".DBF listing\n";
      SCOPED_TRACE(text);
      const auto [with, without] = withAndWithout(text);
      ASSERT_EQ(with, without);
    }
  }
}

}  // namespace
