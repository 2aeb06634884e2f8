// A run killed at any moment loses nothing: the index of a listing and the
// response of a request are either the old file, byte for byte, or the
// complete new one, and the next run succeeds.
//
// The kill points are the run's changes to the watched files (fault_shim.cpp
// counts them: every write of an index page, the sync, the rename, ...): a
// first run counts them, then the run is repeated, killed (SIGKILL) just
// before the k-th change, for points k spread over all of them. Between two
// changes nothing on the disk changes, so these points stand for every moment
// at which a kill can strike.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "index/index_check.h"
#include "tests/reliability/program_folder.h"

namespace {

constexpr int kKilled = 128 + 9;

// Up to `wanted` points spread evenly over 1..count, both ends included.
std::vector<long long> killPoints(long long count, int wanted) {
  std::vector<long long> points;
  for (int i = 0; i < wanted; ++i) {
    long long k = 1 + (count - 1) * i / std::max(1, wanted - 1);
    if (points.empty() || points.back() != k)
      points.push_back(k);
  }
  return points;
}

// The number of changes a run makes to the watched files.
long long countChanges(ProgramFolder& folder, const std::vector<std::string>& args,
                       const std::string& match) {
  const std::string countFile = folder.path("changes.txt");
  ProgramRun run =
      folder.run(args, withShim({{"ZAR_FAULT_MATCH", match}, {"ZAR_FAULT_COUNT_TO", countFile}}));
  EXPECT_EQ(run.status, 0) << run.err;
  return std::stoll(readFileBytes(countFile));
}

TEST(CrashTest, AnIndexingRunKilledAnywhereLeavesTheOldIndexOrTheNewOne) {
  if (!shimUsable())
    GTEST_SKIP() << "the fault shim cannot be preloaded in the sanitizer build";
  ProgramFolder folder;
  const std::string ndx = ProgramFolder::ndx("QL000001");
  folder.area("MAIN", {"QL000001"});
  folder.listing("QL000001", generatedListing(2500, 1));
  ASSERT_EQ(folder.run({"/A:MAIN"}).status, 0);
  const std::string oldIndex = folder.read(ndx);

  folder.listing("QL000001", generatedListing(3000, 2));
  const std::string match = folder.path("INDEXES/");
  const long long changes = countChanges(folder, {"/A:MAIN"}, match);
  const std::string newIndex = folder.read(ndx);
  ASSERT_NE(newIndex, oldIndex);
  ASSERT_TRUE(checkIndex(folder.path(ndx)).ok());
  ASSERT_GE(changes, 20) << "too few changes to spread the kills over";

  for (long long k : killPoints(changes, 50)) {
    SCOPED_TRACE("killed before change " + std::to_string(k) + " of " + std::to_string(changes));
    folder.write(ndx, oldIndex);
    ProgramRun killed = folder.run(
        {"/A:MAIN"},
        withShim({{"ZAR_FAULT_MATCH", match}, {"ZAR_FAULT_KILL_AT", std::to_string(k)}}));
    ASSERT_EQ(killed.status, kKilled);
    const std::string left = folder.read(ndx);
    EXPECT_TRUE(left == oldIndex || left == newIndex)
        << "a damaged index of " << left.size() << " bytes";
    ProgramRun next = folder.run({"/A:MAIN"});
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(folder.read(ndx), newIndex);
    EXPECT_FALSE(folder.exists(ProgramFolder::building("QL000001")));
  }
}

TEST(CrashTest, AnAreaKilledAnywhereWhileWorkersBuildItLeavesEachListingOldOrNew) {
  if (!shimUsable())
    GTEST_SKIP() << "the fault shim cannot be preloaded in the sanitizer build";
  const std::vector<std::string> names = {"QL000001", "QL000002", "QL000003"};
  const Environment workers = {{"ZARSEARCH_WORKERS", "3"}};
  ProgramFolder folder;
  folder.area("MAIN", names);
  std::vector<std::string> oldIndexes, newIndexes;
  for (std::size_t i = 0; i < names.size(); ++i)
    folder.listing(names[i], generatedListing(400 + 900 * static_cast<int>(i), 3 + i));
  ASSERT_EQ(folder.run({"/A:MAIN"}, workers).status, 0);
  for (const std::string& name : names)
    oldIndexes.push_back(folder.read(ProgramFolder::ndx(name)));
  for (std::size_t i = 0; i < names.size(); ++i)
    folder.listing(names[i], generatedListing(1500 - 500 * static_cast<int>(i), 7 + i));
  const std::string match = folder.path("INDEXES/");
  Environment counting = withShim({{"ZAR_FAULT_MATCH", match}});
  counting["ZAR_FAULT_COUNT_TO"] = folder.path("changes.txt");
  counting.insert(workers.begin(), workers.end());
  ASSERT_EQ(folder.run({"/A:MAIN"}, counting).status, 0);
  const long long changes = std::stoll(folder.read("changes.txt"));
  for (const std::string& name : names)
    newIndexes.push_back(folder.read(ProgramFolder::ndx(name)));

  for (long long k : killPoints(changes, 40)) {
    SCOPED_TRACE("killed before change " + std::to_string(k) + " of " + std::to_string(changes));
    for (std::size_t i = 0; i < names.size(); ++i)
      folder.write(ProgramFolder::ndx(names[i]), oldIndexes[i]);
    Environment killing = withShim({{"ZAR_FAULT_MATCH", match}});
    killing["ZAR_FAULT_KILL_AT"] = std::to_string(k);
    killing.insert(workers.begin(), workers.end());
    ASSERT_EQ(folder.run({"/A:MAIN"}, killing).status, kKilled);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string left = folder.read(ProgramFolder::ndx(names[i]));
      EXPECT_TRUE(left == oldIndexes[i] || left == newIndexes[i])
          << names[i] << ": a damaged index of " << left.size() << " bytes";
    }
    ProgramRun next = folder.run({"/A:MAIN"}, workers);
    ASSERT_EQ(next.status, 0) << next.err;
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(folder.read(ProgramFolder::ndx(names[i])), newIndexes[i]);
      EXPECT_FALSE(folder.exists(ProgramFolder::building(names[i])));
      EXPECT_FALSE(folder.exists("INDEXES/" + names[i].substr(7) + "/" + names[i] + ".OLD"));
    }
  }
}

TEST(CrashTest, ASearchKilledAnywhereLeavesTheOldResponseOrTheNewOne) {
  if (!shimUsable())
    GTEST_SKIP() << "the fault shim cannot be preloaded in the sanitizer build";
  ProgramFolder folder;
  folder.area("MAIN", {"QL000001"});
  folder.listing("QL000001", {{"01", "MODEM.ZIP", "fast modem"}, {"01", "FAX.ZIP", "fax modem"}});
  ASSERT_EQ(folder.run({"/A:MAIN"}).status, 0);
  const std::string oldResponse = "an older response\r\n";
  folder.write("REQ.ZQS", "modem\r\n<SEARCH>\r\nQL000001.DBF Modems\r\n");
  ASSERT_EQ(folder.run({"/S:REQ"}).status, 0);
  const std::string newResponse = folder.read("REQ.RES");
  ASSERT_EQ(newResponse, "\r\nQL000001.DBF Modems\r\n1 MODEM\r\n2 MODEM\r\n");

  const std::string match = folder.path("REQ.");
  folder.write("REQ.RES", oldResponse);
  const long long changes = countChanges(folder, {"/S:REQ"}, match);
  for (long long k : killPoints(changes, 50)) {
    SCOPED_TRACE("killed before change " + std::to_string(k) + " of " + std::to_string(changes));
    folder.write("REQ.RES", oldResponse);
    ProgramRun killed = folder.run(
        {"/S:REQ"},
        withShim({{"ZAR_FAULT_MATCH", match}, {"ZAR_FAULT_KILL_AT", std::to_string(k)}}));
    ASSERT_EQ(killed.status, kKilled);
    const std::string left = folder.read("REQ.RES");
    EXPECT_TRUE(left == oldResponse || left == newResponse) << left;
    ASSERT_EQ(folder.run({"/S:REQ"}).status, 0);
    EXPECT_EQ(folder.read("REQ.RES"), newResponse);
  }
}

TEST(CrashTest, AFirstRunKilledAnywhereLeavesNoControlTableOrAWholeOne) {
  if (!shimUsable())
    GTEST_SKIP() << "the fault shim cannot be preloaded in the sanitizer build";
  ProgramFolder folder(/*firstRun=*/true);
  folder.write("REQ.ZQS", "modem\r\n<SEARCH>\r\n");
  const std::string match = folder.path("CTL/");
  const long long changes = countChanges(folder, {"/S:REQ"}, match);
  const std::string table = folder.read("CTL/_GSET.DBF");
  for (long long k = 1; k <= changes; ++k) {
    SCOPED_TRACE("killed before change " + std::to_string(k) + " of " + std::to_string(changes));
    ASSERT_EQ(::unlink(folder.path("CTL/_GSET.DBF").c_str()), 0);
    ProgramRun killed = folder.run(
        {"/S:REQ"},
        withShim({{"ZAR_FAULT_MATCH", match}, {"ZAR_FAULT_KILL_AT", std::to_string(k)}}));
    ASSERT_EQ(killed.status, kKilled);
    if (folder.exists("CTL/_GSET.DBF")) {
      EXPECT_EQ(folder.read("CTL/_GSET.DBF"), table);
    }
    ProgramRun next = folder.run({"/S:REQ"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(folder.read("CTL/_GSET.DBF"), table);
  }
}

}  // namespace
