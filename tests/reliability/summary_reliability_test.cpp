// The listing summary under kills and runs that meet: a killed indexing run
// leaves a summary that gives the responses of a search without it, two
// indexing runs of different areas at once keep each other's listings, and
// searches during re-indexing never miss a hit.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/fault_injection.h"
#include "tests/reliability/program_folder.h"

namespace {

// The status a run killed by SIGKILL (signal 9) reports: 137.
constexpr int kKilled = 128 + 9;
const std::vector<std::string> kSummaryFiles = {"INDEXES/SUMMARY.DAT", "INDEXES/SUMMARY.ADD"};

// A generated listing with one more entry holding the rare word, or not.
std::vector<std::vector<std::string>> listingWith(int records, unsigned seed, bool rare) {
  std::vector<std::vector<std::string>> rows = generatedListing(records, seed);
  // Appended last, so the rest of the generated listing stays the same for the same seed.
  if (rare)
    rows.push_back({"01", "RARE.ZIP", "xyzzyrare word"});
  return rows;
}

// The response to REQ.ZQS, and the one a search gives with the summary moved away.
std::pair<std::string, std::string> withAndWithout(ProgramFolder& folder) {
  EXPECT_EQ(folder.run({"/S:REQ"}).status, 0);
  const std::string with = folder.read("REQ.RES");
  // std::rename results are not checked, so a summary file that is absent is simply not moved, and
  // is not moved back either.
  for (const std::string& file : kSummaryFiles)
    std::rename(folder.path(file).c_str(), folder.path(file + ".AWAY").c_str());
  EXPECT_EQ(folder.run({"/S:REQ"}).status, 0);
  const std::string without = folder.read("REQ.RES");
  for (const std::string& file : kSummaryFiles)
    std::rename(folder.path(file + ".AWAY").c_str(), folder.path(file).c_str());
  return {with, without};
}

// ndxtool summary check on the folder: its exit status and output.
std::pair<int, std::string> summaryCheck(ProgramFolder& folder) {
  const std::string command =
      std::string(NDXTOOL_PATH) + " summary check " + folder.root() + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, got);
  const int status = ::pclose(pipe);
  // -1 when the tool did not exit normally (for example, killed by a signal).
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(SummaryReliabilityTest, AnIndexingRunKilledAnywhereLeavesASummaryThatChangesNoResponse) {
  if (!faultInjectionUsable())
    GTEST_SKIP() << "no strace to inject faults with (not used in the sanitizer build)";
  ProgramFolder folder;
  folder.area("MAIN", {"QL000001", "QL000002"});
  folder.listing("QL000001", listingWith(400, 1, false));
  folder.listing("QL000002", listingWith(400, 2, true));
  ASSERT_EQ(folder.run({"/A:MAIN"}).status, 0);
  ASSERT_TRUE(folder.exists("INDEXES/SUMMARY.DAT"));
  folder.write("REQ.ZQS", "xyzzyrare\r\n<SEARCH>\r\nQL000001.DBF One\r\nQL000002.DBF Two\r\n");
  // Only QL000002 holds the rare word so far, so this is the response before the change.
  const std::string oldAnswer = withAndWithout(folder).first;
  const std::string oldIndex = folder.read(ProgramFolder::ndx("QL000001"));
  const std::string oldSummary = folder.read("INDEXES/SUMMARY.DAT");

  // The rare word comes to QL000001: a summary that kept its old entry for
  // the new index would hide the new hit.
  folder.listing("QL000001", listingWith(450, 1, true));
  // The traced run re-indexes for real, so the folder now holds the new index and summary that
  // newAnswer comes from.
  const std::vector<Change> changes = watchedChanges(folder, {"/A:MAIN"}, "INDEXES/");
  const std::string newAnswer = withAndWithout(folder).first;
  ASSERT_NE(newAnswer, oldAnswer);
  // At least one rename must be among the changes, so some kill points fall before the new files
  // are put in place and some after.
  ASSERT_TRUE(firstChange(changes, {"rename"}) != nullptr);

  // About 40 kill points at most: with 200 changes the step is 5, giving k = 0, 5, ..., 195.
  const std::size_t step = std::max<std::size_t>(1, changes.size() / 40);
  for (std::size_t k = 0; k < changes.size(); k += step) {
    SCOPED_TRACE("killed before " + changes[k].line);
    // Putting back the old index and summary and removing SUMMARY.ADD restores the state before
    // the re-index, so each killed run makes the same calls, with the same ordinals, as the traced
    // one.
    folder.write(ProgramFolder::ndx("QL000001"), oldIndex);
    folder.write("INDEXES/SUMMARY.DAT", oldSummary);
    ::unlink(folder.path("INDEXES/SUMMARY.ADD").c_str());
    ProgramRun killed = runWithFault(folder, {"/A:MAIN"}, {changes[k], Fault::Kind::Kill});
    ASSERT_EQ(killed.status, kKilled);
    const auto [with, without] = withAndWithout(folder);
    // Whatever the kill left, the summary must not change the response a search gives.
    EXPECT_EQ(with, without);
    EXPECT_TRUE(with == oldAnswer || with == newAnswer) << with;

    // A full run afterwards must reach the new state: the new answer, no SUMMARY.TMP left, and a
    // summary check that finds every index covered.
    ASSERT_EQ(folder.run({"/A:MAIN"}).status, 0);
    EXPECT_EQ(withAndWithout(folder).first, newAnswer);
    EXPECT_FALSE(folder.exists("INDEXES/SUMMARY.TMP"));
    const auto [status, report] = summaryCheck(folder);
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find("\n0 index files without a current entry"), std::string::npos) << report;
  }
}

TEST(SummaryReliabilityTest, RunsOfTwoAreasAtOnceKeepEachOthersListings) {
  ProgramFolder folder;
  folder.area("EAST", {"QL000001", "QL000002"});
  folder.area("WEST", {"QL000003", "QL000004"});
  for (unsigned i = 1; i <= 4; ++i)
    folder.listing("QL00000" + std::to_string(i), listingWith(600, i, i == 4));
  folder.write("REQ.ZQS",
               "xyzzyrare\r\n<SEARCH>\r\nQL000001.DBF One\r\nQL000002.DBF Two\r\n"
               "QL000003.DBF Three\r\nQL000004.DBF Four\r\n");
  ASSERT_EQ(folder.run({"/A:EAST"}).status, 0);
  ASSERT_EQ(folder.run({"/A:WEST"}).status, 0);
  ASSERT_EQ(folder.run({"/S:REQ"}).status, 0);
  const std::string expected = folder.read("REQ.RES");
  ASSERT_NE(expected.find("QL000004.DBF Four"), std::string::npos);

  std::atomic<bool> indexing{true};
  std::vector<std::string> failures;
  std::thread searcher([&] {
    folder.write("SRQ.ZQS", folder.read("REQ.ZQS"));
    while (indexing) {
      ProgramRun run = folder.run({"/S:SRQ"});
      // The listings never change during the rounds, so every search must give exactly the
      // response from before them.
      if (run.status != 0 || folder.read("SRQ.RES") != expected)
        failures.push_back("search: " + run.err + folder.read("SRQ.RES"));
    }
  });
  for (int round = 0; round < 6; ++round) {
    // Both areas are indexed at the same time, each run rewriting its own indexes and the one
    // shared summary.
    const pid_t east = folder.start({"/A:EAST"});
    const pid_t west = folder.start({"/A:WEST"});
    for (pid_t pid : {east, west}) {
      ProgramRun run = folder.wait(pid);
      if (run.status != 0)
        failures.push_back("indexing: " + run.err);
    }
    // After each round the summary must cover every index file.
    const auto [status, report] = summaryCheck(folder);
    if (status != 0 || report.find("\n0 index files without a current entry") == std::string::npos)
      failures.push_back("round " + std::to_string(round) + ": " + report);
  }
  indexing = false;
  searcher.join();
  // The message is only evaluated when the expectation fails, so front() is only reached when
  // failures is not empty.
  EXPECT_TRUE(failures.empty()) << failures.front();
}

}  // namespace
