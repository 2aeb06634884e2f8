// Odd surroundings of a run: standard descriptors closed by whoever started
// it, a request file that cannot be read, links placed at the names the
// program builds under, and searches of one request name at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/reliability/fault_injection.h"
#include "tests/reliability/program_folder.h"

namespace {

const std::string kRequest = "modem\r\n<SEARCH>\r\nQL000001.DBF Files\r\n";
// Two hits are expected: MODEM.ZIP and FAX.ZIP mention modem, DEJA.ZIP does not.
const std::string kResponse = "\r\nQL000001.DBF Files\r\n1 MODEM\r\n2 MODEM\r\n";

class SurroundingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.area("MAIN", {"QL000001"});
    folder_.listing("QL000001", {{"01", "MODEM.ZIP", "fast modem for DOS"},
                                 {"01", "FAX.ZIP", "fax modem tools"},
                                 {"01", "DEJA.ZIP", "other things"}});
    folder_.write("REQ.ZQS", kRequest);
  }

  // The program run through a shell line ("$P" is the program).
  ProgramRun shell(const std::string& line) {
    // The same stem serves every shell run, since each one is waited for before the next starts.
    const std::string stem = folder_.path("shell");
    pid_t pid =
        startProgram("/bin/sh", {"-c", line, folder_.path("zarsearch")}, folder_.root(), stem);
    return waitProgram(pid, stem);
  }

  ProgramFolder folder_;
};

TEST_F(SurroundingsTest, ClosedStandardDescriptorsNeverReachAFile) {
  const std::string table = folder_.read("HOST/AREAS/MAIN.DBF");
  const std::string control = folder_.read("CTL/_GSET.DBF");
  // With a standard descriptor closed, the next file the program opens can receive its number; the
  // table and control file are compared afterwards to catch output that went into such a file.
  for (const char* redirection : {">&-", "2>&-", ">&- 2>&-", "<&- >&- 2>&-"}) {
    SCOPED_TRACE(redirection);
    EXPECT_EQ(shell(std::string("exec \"$0\" /A:MAIN ") + redirection).status, 0);
    // An error, with standard error closed, goes nowhere either.
    EXPECT_EQ(shell(std::string("exec \"$0\" /A:NOAREA ") + redirection).status, 1);
    EXPECT_EQ(folder_.read("HOST/AREAS/MAIN.DBF"), table);
    EXPECT_EQ(folder_.read("CTL/_GSET.DBF"), control);
    EXPECT_EQ(shell(std::string("exec \"$0\" /S:REQ ") + redirection).status, 0);
    EXPECT_EQ(folder_.read("REQ.RES"), kResponse);
  }
}

// A read error is never taken for the end of the file (strace makes the
// request's first or second read fail; it works on any executable).
TEST_F(SurroundingsTest, ARequestThatCannotBeReadIsAnError) {
  if (!faultInjectionUsable())
    GTEST_SKIP() << "no strace to inject faults with (not used in the sanitizer build)";
  // Long enough for a second read.
  std::string request = "modem\r\n<SEARCH>\r\n";
  // Repeated until it is at least 100000 bytes, so that reading the request takes more than one
  // read.
  while (request.size() < 100000)
    request += "QL000001.DBF Files\r\n";
  folder_.write("REQ.ZQS", request);
  folder_.write("REQ.RES", "older");
  // when=1 fails the first read of REQ.ZQS, when=2 the second, after part of the request has come
  // in.
  for (const char* when : {"1", "2"}) {
    SCOPED_TRACE(when);
    ProgramRun run =
        shell(std::string("exec strace -f -qq -o /dev/null -P ") + folder_.path("REQ.ZQS") +
              " -e trace=read -e inject=read:error=EIO:when=" + when + " \"$0\" /S:REQ");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "REQ.ZQS cannot be read.\n");
    // The old response must stay as it was and no temporary file may be left.
    EXPECT_EQ(folder_.read("REQ.RES"), "older");
    EXPECT_FALSE(folder_.exists("REQ.TMP"));
  }
}

TEST_F(SurroundingsTest, NoFileIsWrittenThroughALinkAtABuildingOrTemporaryName) {
  struct Name {
    const char* building;
    std::vector<std::string> args;
    const char* result;
  };
  // For each run: the name it builds under, its arguments, and the name the result must end up
  // with.
  const Name names[] = {{"INDEXES/1/QL000001.$$$", {"/A:MAIN"}, "INDEXES/1/QL000001.NDX"},
                        {"REQ.TMP", {"/S:REQ"}, "REQ.RES"}};
  for (const Name& name : names) {
    for (const char* kind : {"symbolic", "hard", "dangling"}) {
      SCOPED_TRACE(std::string(name.building) + ", " + kind + " link");
      // OUTSIDE is rewritten and NOWHERE removed on each pass, so each kind of link starts from
      // the same files.
      folder_.write("OUTSIDE", "not the program's");
      ::unlink(folder_.path("NOWHERE").c_str());
      ::unlink(folder_.path(name.building).c_str());
      const std::string kindName = kind;
      // A dangling link points at NOWHERE, which has just been removed.
      const std::string target = folder_.path(kindName == "dangling" ? "NOWHERE" : "OUTSIDE");
      if (kindName == "hard")
        ASSERT_EQ(::link(target.c_str(), folder_.path(name.building).c_str()), 0);
      else
        ASSERT_EQ(::symlink(target.c_str(), folder_.path(name.building).c_str()), 0);
      EXPECT_EQ(folder_.run(name.args).status, 0);
      EXPECT_EQ(folder_.read("OUTSIDE"), "not the program's");
      EXPECT_FALSE(folder_.exists("NOWHERE"));
      struct stat st;
      // lstat, so a link left at the result name would show as one: the result must be a regular
      // file with a single link.
      ASSERT_EQ(::lstat(folder_.path(name.result).c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_nlink, 1u);
    }
  }
  EXPECT_EQ(folder_.read("REQ.RES"), kResponse);
}

TEST_F(SurroundingsTest, SearchesOfOneRequestNameAtOnceEachLeaveTheWholeResponse) {
  // Indexed once; each round then starts four searches of the same request name at once.
  ASSERT_EQ(folder_.run({"/A:MAIN"}).status, 0);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<pid_t> runs;
    for (int i = 0; i < 4; ++i)
      runs.push_back(folder_.start({"/S:REQ"}));
    for (pid_t pid : runs) {
      ProgramRun run = folder_.wait(pid);
      EXPECT_EQ(run.status, 0) << run.err;
    }
    ASSERT_EQ(folder_.read("REQ.RES"), kResponse);
    ASSERT_FALSE(folder_.exists("REQ.TMP"));
  }
}

}  // namespace
