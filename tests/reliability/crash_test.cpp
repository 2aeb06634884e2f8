// A run killed at any moment loses nothing: the index of a listing and the
// response of a request are either the old file, byte for byte, or the
// complete new one, and the next run succeeds.
//
// The kill points are the run's changes to the watched files (every write of
// an index page, the sync, the rename, ...: fault_injection.h): a first run
// under strace lists them, then the run is repeated, killed (SIGKILL) just
// before the k-th change, for points k spread over all of them. Between two
// changes nothing on the disk changes, so these points stand for every moment
// at which a kill can strike.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "index/index_check.h"
#include "tests/reliability/fault_injection.h"
#include "tests/reliability/program_folder.h"

namespace {

constexpr int kKilled = 128 + 9;

// Up to `wanted` of the changes, spread evenly from the first to the last.
std::vector<Change> killPoints(const std::vector<Change>& changes, int wanted) {
  std::vector<Change> points;
  const long long count = static_cast<long long>(changes.size());
  long long last = -1;
  for (int i = 0; i < wanted && count > 0; ++i) {
    const long long k = (count - 1) * i / std::max(1, wanted - 1);
    if (k != last)
      points.push_back(changes[static_cast<std::size_t>(k)]);
    last = k;
  }
  return points;
}

// The private names an old response gets while it is replaced, as far as any
// are left after waiting up to 5 s for the clean-up process of the last run.
std::vector<std::string> privateNamesLeft(const ProgramFolder& folder) {
  std::vector<std::string> left;
  for (int attempt = 0; attempt < 500; ++attempt) {
    left.clear();
    for (const auto& entry : std::filesystem::directory_iterator(folder.root())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with("REQ.RES~"))
        left.push_back(name);
    }
    if (left.empty())
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return left;
}

ProgramRun killedAt(ProgramFolder& folder, const std::vector<std::string>& args,
                    const Change& change) {
  return runWithFault(folder, args, {change, Fault::Kind::Kill});
}

TEST(CrashTest, AnIndexingRunKilledAnywhereLeavesTheOldIndexOrTheNewOne) {
  if (!faultInjectionUsable())
    GTEST_SKIP() << "no strace to inject faults with (not used in the sanitizer build)";
  ProgramFolder folder;
  const std::string ndx = ProgramFolder::ndx("QL000001");
  folder.area("MAIN", {"QL000001"});
  folder.listing("QL000001", generatedListing(2500, 1));
  ASSERT_EQ(folder.run({"/A:MAIN"}).status, 0);
  const std::string oldIndex = folder.read(ndx);

  folder.listing("QL000001", generatedListing(3000, 2));
  const std::vector<Change> changes = watchedChanges(folder, {"/A:MAIN"}, "INDEXES/");
  const std::string newIndex = folder.read(ndx);
  ASSERT_NE(newIndex, oldIndex);
  ASSERT_TRUE(checkIndex(folder.path(ndx)).ok());
  ASSERT_GE(changes.size(), 20u) << "too few changes to spread the kills over";

  for (const Change& change : killPoints(changes, 50)) {
    SCOPED_TRACE("killed before " + change.line);
    folder.write(ndx, oldIndex);
    ProgramRun killed = killedAt(folder, {"/A:MAIN"}, change);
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

// The workers' changes come from several threads in an order that differs
// from run to run, so this run is killed at moments spread over its length.
TEST(CrashTest, AnAreaKilledAtAnyMomentWhileWorkersBuildItLeavesEachListingOldOrNew) {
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
    folder.listing(names[i], generatedListing(3000 - 1000 * static_cast<int>(i), 7 + i));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(folder.run({"/A:MAIN"}, workers).status, 0);
  const auto length = std::chrono::steady_clock::now() - started;
  for (const std::string& name : names)
    newIndexes.push_back(folder.read(ProgramFolder::ndx(name)));

  const int kills = 30;
  for (int k = 0; k < kills; ++k) {
    const auto delay = length * k / (kills - 1);
    SCOPED_TRACE("killed after " + std::to_string(delay / std::chrono::microseconds(1)) + " us");
    for (std::size_t i = 0; i < names.size(); ++i)
      folder.write(ProgramFolder::ndx(names[i]), oldIndexes[i]);
    pid_t pid = folder.start({"/A:MAIN"}, workers);
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    folder.wait(pid);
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
  if (!faultInjectionUsable())
    GTEST_SKIP() << "no strace to inject faults with (not used in the sanitizer build)";
  ProgramFolder folder;
  folder.area("MAIN", {"QL000001"});
  folder.listing("QL000001", {{"01", "MODEM.ZIP", "fast modem"}, {"01", "FAX.ZIP", "fax modem"}});
  ASSERT_EQ(folder.run({"/A:MAIN"}).status, 0);
  const std::string oldResponse = "an older response\r\n";
  folder.write("REQ.ZQS", "modem\r\n<SEARCH>\r\nQL000001.DBF Modems\r\n");
  ASSERT_EQ(folder.run({"/S:REQ"}).status, 0);
  const std::string newResponse = folder.read("REQ.RES");
  ASSERT_EQ(newResponse, "\r\nQL000001.DBF Modems\r\n1 MODEM\r\n2 MODEM\r\n");

  folder.write("REQ.RES", oldResponse);
  const std::vector<Change> changes = watchedChanges(folder, {"/S:REQ"}, "REQ.");
  ASSERT_GE(changes.size(), 4u);  // create, write, link, rename
  for (const Change& change : changes) {
    SCOPED_TRACE("killed before " + change.line);
    folder.write("REQ.RES", oldResponse);
    ProgramRun killed = killedAt(folder, {"/S:REQ"}, change);
    ASSERT_EQ(killed.status, kKilled);
    const std::string left = folder.read("REQ.RES");
    EXPECT_TRUE(left == oldResponse || left == newResponse) << left;
    ASSERT_EQ(folder.run({"/S:REQ"}).status, 0);
    EXPECT_EQ(folder.read("REQ.RES"), newResponse);
    // What the killed run left under a private name does not stay.
    EXPECT_EQ(privateNamesLeft(folder), std::vector<std::string>{});
  }
}

TEST(CrashTest, AFirstRunKilledAnywhereLeavesNoControlTableOrAWholeOne) {
  if (!faultInjectionUsable())
    GTEST_SKIP() << "no strace to inject faults with (not used in the sanitizer build)";
  ProgramFolder folder(/*firstRun=*/true);
  folder.write("REQ.ZQS", "modem\r\n<SEARCH>\r\n");
  // Every run below starts with the folder CTL made but no table in it.
  ASSERT_EQ(folder.run({"/S:REQ"}).status, 0);
  ASSERT_EQ(::unlink(folder.path("CTL/_GSET.DBF").c_str()), 0);
  const std::vector<Change> changes = watchedChanges(folder, {"/S:REQ"}, "CTL/");
  ASSERT_FALSE(changes.empty());
  const std::string table = folder.read("CTL/_GSET.DBF");
  for (const Change& change : changes) {
    SCOPED_TRACE("killed before " + change.line);
    ASSERT_EQ(::unlink(folder.path("CTL/_GSET.DBF").c_str()), 0);
    ProgramRun killed = killedAt(folder, {"/S:REQ"}, change);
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
