// Runs that meet: the host answers searches while the same listings are
// re-indexed, two indexing runs of one listing may start at once, and the
// first runs in a new program folder may come several at once.
//
// A search never fails and never misses a listing that has an index, because
// a finished index replaces the old one by a rename. Two indexing runs of one
// listing take turns on its ".$$$" file (indexer/build_lock.h): both succeed,
// and the index is whole. First runs each write the control table under a
// name of their own and link it into place (shell/control_table.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "index/index_check.h"
#include "tests/reliability/program_folder.h"

namespace {

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const std::vector<std::string> kListings = {"QL000001", "QL000002", "QL000003"};
// The indexing runs build the listings side by side.
const Environment kWorkers = {{"ZARSEARCH_WORKERS", "3"}};

class ConcurrencyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.area("MAIN", kListings);
    unsigned seed = 10;
    for (const std::string& name : kListings)
      folder_.listing(name, generatedListing(1500, seed++));
    ASSERT_EQ(folder_.run({"/A:MAIN"}).status, 0);
    for (const std::string& name : kListings)
      indexes_.push_back(folder_.read(ProgramFolder::ndx(name)));
  }

  // Every index is the one a single run builds, and nothing is left behind.
  void expectWholeIndexes() {
    for (std::size_t i = 0; i < kListings.size(); ++i) {
      SCOPED_TRACE(kListings[i]);
      EXPECT_EQ(folder_.read(ProgramFolder::ndx(kListings[i])), indexes_[i]);
      EXPECT_FALSE(folder_.exists(ProgramFolder::building(kListings[i])));
      EXPECT_FALSE(
          folder_.exists("INDEXES/" + kListings[i].substr(7) + "/" + kListings[i] + ".OLD"));
    }
  }

  ProgramFolder folder_;
  std::vector<std::string> indexes_;
};

TEST_F(ConcurrencyTest, SearchesWhileTheListingsAreReindexedAlwaysFindEveryListing) {
  // A request per searcher: the host gives every caller a request of its own.
  const std::string request = "kaka\r\nlolo\r\n<SEARCH>\r\n" + std::string("QL000001.DBF One\r\n") +
                              "QL000002.DBF Two\r\nQL000003.DBF Three\r\n";
  const int searchers = 2;
  std::vector<std::string> expected;
  for (int s = 0; s < searchers; ++s) {
    folder_.write("REQ" + std::to_string(s) + ".ZQS", request);
    ASSERT_EQ(folder_.run({"/S:REQ" + std::to_string(s)}).status, 0);
    expected.push_back(folder_.read("REQ" + std::to_string(s) + ".RES"));
    for (const std::string& name : kListings)
      ASSERT_NE(expected.back().find(name + ".DBF"), std::string::npos);
  }

  std::atomic<bool> indexing{true};
  std::vector<ProgramRun> failedIndexing;
  std::thread indexer([&] {
    for (int round = 0; round < 12; ++round) {
      ProgramRun run = folder_.run({"/A:MAIN"}, kWorkers);
      if (run.status != 0)
        failedIndexing.push_back(run);
    }
    indexing = false;
  });
  std::vector<std::vector<ProgramRun>> failedSearches(searchers);
  std::vector<int> searches(searchers, 0);
  std::vector<std::thread> searchThreads;
  for (int s = 0; s < searchers; ++s) {
    searchThreads.emplace_back([&, s] {
      const std::string name = "REQ" + std::to_string(s);
      while (indexing || searches[s] < 5) {
        ProgramRun run = folder_.run({"/S:" + name});
        ++searches[s];
        if (run.status != 0 || readFileBytes(folder_.path(name + ".RES")) != expected[s])
          failedSearches[s].push_back(run);
      }
    });
  }
  indexer.join();
  for (std::thread& t : searchThreads)
    t.join();

  for (const ProgramRun& run : failedIndexing)
    ADD_FAILURE() << "an indexing run failed: " << run.err;
  for (int s = 0; s < searchers; ++s) {
    EXPECT_EQ(failedSearches[s].size(), 0u)
        << failedSearches[s].size() << " of " << searches[s] << " searches failed or missed a "
        << "listing; the first: status " << failedSearches[s].front().status << ", "
        << failedSearches[s].front().err;
  }
  expectWholeIndexes();
}

TEST_F(ConcurrencyTest, TwoIndexingRunsStartedAtOnceTakeTurns) {
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    pid_t first = folder_.start({"/A:MAIN"}, kWorkers);
    pid_t second = folder_.start({"/A:MAIN", "/D:2"});
    pid_t third = folder_.start({"/A:MAIN"}, kWorkers);
    for (pid_t pid : {first, second, third}) {
      ProgramRun run = folder_.wait(pid);
      EXPECT_EQ(run.status, 0) << run.err;
    }
    expectWholeIndexes();
    for (const std::string& name : kListings)
      EXPECT_TRUE(checkIndex(folder_.path(ProgramFolder::ndx(name))).ok());
  }
}

TEST(FirstRunTest, FirstRunsAtOnceAllSucceedAndMakeOneWholeControlTable) {
  // A fresh program folder that the host starts for several callers at once.
  ProgramFolder single(/*firstRun=*/true);
  single.write("REQ.ZQS", "modem\r\n<SEARCH>\r\n");
  ASSERT_EQ(single.run({"/S:REQ"}).status, 0);
  const std::string table = single.read("CTL/_GSET.DBF");
  const int callers = 8;
  for (int round = 0; round < 25; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ProgramFolder folder(/*firstRun=*/true);
    std::vector<pid_t> runs;
    for (int c = 0; c < callers; ++c) {
      folder.write("REQ" + std::to_string(c) + ".ZQS", "modem\r\n<SEARCH>\r\n");
      runs.push_back(folder.start({"/S:REQ" + std::to_string(c)}));
    }
    for (pid_t pid : runs) {
      ProgramRun run = folder.wait(pid);
      EXPECT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(folder.read("CTL/_GSET.DBF"), table);
    EXPECT_EQ(filesIn(folder.path("CTL")), std::vector<std::string>{"_GSET.DBF"});
  }
}

}  // namespace
