// ndxtool: what dump prints, and the exit status and message of check.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>

#include "index/index_file.h"
#include "kstbase/console_log.h"
#include "tests/index/storage_test.h"

namespace {

struct ToolRun {
  int status;
  std::string output;  // standard output and standard error
};

// Runs the tool through the shell with the arguments pasted in unquoted. The "2>&1" sends standard
// error into the same pipe, so output holds both streams in the order the tool wrote them. Reading
// stops when fread returns 0, and pclose then waits for the process to exit.
ToolRun runTool(const std::string& arguments) {
  const std::string command = std::string(NDXTOOL_PATH) + " " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ToolRun run{-1, ""};
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    run.output.append(buffer, got);
  }
  const int status = ::pclose(pipe);
  // WEXITSTATUS is only meaningful for a normal exit; a tool ended by a signal yields -1, which no
  // expected status matches.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class NdxToolTest : public StorageTest {
 protected:
  // Builds A.NDX with "Hello" in records 1, 4 and 2, given out of order, and "World" in record 2;
  // the dump expects the Hello chain listed as 1 2 4.
  void SetUp() override {
    StringSink quiet;
    // The build's log goes to a local sink so it stays out of the test output. The sink is reset
    // to nullptr before `quiet` goes out of scope, so the log never points at a destroyed sink.
    consoleLog().setSink(&quiet, false);
    IndexFile index(path("A.NDX"), IndexMode::Build);
    for (int record : {1, 4, 2})
      index.addOccurrence("Hello", record);
    index.addOccurrence("World", 2);
    // The file is closed before any test runs the tool, which reads it from a separate process.
    index.close();
    consoleLog().setSink(nullptr, false);
  }
};

TEST_F(NdxToolTest, DumpShowsHeadersAndChains) {
  const ToolRun run = runTool("dump --nodes " + path("A.NDX"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output,
            "file header: start 282, end 862, nodeSize 266 (file of 862 bytes)\n"
            "free-space node at 12: magic 0x1235, count 0, next 12\n"
            "tree header at 282: root 338, version 512, entries 2, keyLength 16, order 10, "
            "minFill 10, flags 0\n"
            "node at 338: depth 0, 2 keys, leaf\n"
            "\"Hello\" (chain at 326): 1 2 4\n"
            "\"World\" (chain at 854): 2\n");
}

TEST_F(NdxToolTest, CheckReportsTheFirstViolation) {
  leaveUnchecked(path("B.NDX"));
  const TestCase<std::string, ToolRun> cases[] = {
      {"check " + path("A.NDX"),
       {0, path("A.NDX") + ": ok: 2 words, 4 occurrences, 1 tree nodes, depth 1\n"}},
      {"check " + path("B.NDX"),
       {1, path("B.NDX") + ": tree node at 338: count 0 outside 1..20\n"}},
      {"check " + path("NONE.NDX"),
       {1, path("NONE.NDX") + ": the file cannot be opened: No such file or directory\n"}},
      {"verify " + path("A.NDX"),
       {2,
        "usage: ndxtool dump [--nodes] FILE\n       ndxtool check FILE\n"
        "       ndxtool summary rebuild|check [FOLDER]\n"}},
  };
  writeFileBytes(path("B.NDX"), readFileBytes(path("A.NDX")));
  // B is a byte copy of A whose word at 338, the root node according to the dump, is set to 0.
  // This gives the count-0 violation.
  patchWord(path("B.NDX"), 338, 0);
  for (const auto& c : cases) {
    // Names the command in any failure message, since all cases share one loop.
    SCOPED_TRACE(c.input);
    const ToolRun run = runTool(c.input);
    EXPECT_EQ(run.status, c.result.status);
    EXPECT_EQ(run.output, c.result.output);
  }
}

// The listing summary of a program folder: checked, rebuilt, found damaged.
TEST_F(NdxToolTest, SummaryRebuildAndCheck) {
  const std::string folder = path("PROGRAM");
  // mkdir makes one level at a time, so parents are listed first; the ASSERT stops the test if any
  // directory cannot be made.
  for (const std::string& dir : {folder, folder + "/INDEXES", folder + "/INDEXES/1"})
    ASSERT_EQ(::mkdir(dir.c_str(), 0777), 0);
  writeFileBytes(folder + "/INDEXES/1/QL000001.NDX", readFileBytes(path("A.NDX")));
  const std::string summary = folder + "/INDEXES/SUMMARY.DAT";

  // Before any summary exists, check still succeeds and reports the one index without a current
  // entry.
  ToolRun run = runTool("summary check " + folder);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, "1 index files without a current entry: searches open them\n");

  run = runTool("summary rebuild " + folder);
  EXPECT_EQ(run.status, 0);
  // The byte count is read back from the written summary, so the expected line matches whatever
  // length the rebuild produced.
  EXPECT_EQ(run.output,
            "INDEXES\\SUMMARY.DAT: 1 listings (1 current, 0 stale, 0 wrong), 2 words, " +
                std::to_string(readFileBytes(summary).size()) +
                " bytes\n0 index files without a current entry: searches open them\n");

  std::string bytes = readFileBytes(summary);
  // Flips the low bit of the byte nine from the end. find is used rather than equality because the
  // damage line is only required to appear somewhere in the output.
  bytes[bytes.size() - 9] = static_cast<char>(bytes[bytes.size() - 9] ^ 1);  // a word entry
  writeFileBytes(summary, bytes);
  run = runTool("summary check " + folder);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("INDEXES\\SUMMARY.DAT: region 0 is damaged\n"), std::string::npos)
      << run.output;
}

}  // namespace
