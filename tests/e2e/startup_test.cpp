// Start-up, the command line and error reporting, seen from outside.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/run_program.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/temp_dir.h"

namespace {

// False when stat fails, as for a missing path, and for anything that is not a directory.
bool isDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(StartupTest, FirstRunCreatesTheWorkingFoldersAndLaterRunsKeepThem) {
  TempDir dir;
  TempDir elsewhere;
  // Started from another directory: the files land in the program's own.
  ProgramRun run = runProgram(dir.path(), {"/A:NOAREA"}, elsewhere.path());
  // Status 1 because the area table does not exist, yet the working folders and control table are
  // made first.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "AREAS\\NOAREA.DBF cannot be opened.\n");
  for (const char* folder : {"CTL", "INDEXES", "INDEXES/0", "INDEXES/5", "INDEXES/9"}) {
    EXPECT_TRUE(isDirectory(dir.path(folder))) << folder;
  }
  std::string table = readFileBytes(dir.path("CTL/_GSET.DBF"));
  // The control table holds the same 1.000 that --version prints.
  EXPECT_NE(table.find(" 1.000"), std::string::npos);
  // The working directory the run started in gets nothing.
  EXPECT_FALSE(fileExists(elsewhere.path("CTL")));

  // A lower-case option and name still give the upper-case file name; cwd defaults to the
  // program's folder here.
  ProgramRun again = runProgram(dir.path(), {"/a:noarea"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err, "AREAS\\NOAREA.DBF cannot be opened.\n");
  // The table is byte-for-byte equal, so a run that finds it leaves it as it is.
  EXPECT_EQ(readFileBytes(dir.path("CTL/_GSET.DBF")), table);  // nothing rewritten
}

TEST(StartupTest, HelpAndVersionCreateNothing) {
  TempDir dir;
  ProgramRun version = runProgram(dir.path(), {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "ZAR Search v1.000\n");
  ProgramRun help = runProgram(dir.path(), {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("/S:request"), std::string::npos);
  EXPECT_FALSE(fileExists(dir.path("CTL")));
}

TEST(StartupTest, StartedThroughTheCommandPathItCreatesNothing) {
  // The way an installed program is started by name: a shell finds it on PATH
  // and passes argv[0] without a folder.
  TempDir bin;
  TempDir data;
  // Only bin holds the link, so the shell can find the program only through PATH.
  ASSERT_EQ(::symlink(programPath().c_str(), bin.path("zarsearch").c_str()), 0);
  TempDir capture;
  const std::string stem = capture.path("run");
  for (const char* command : {"zarsearch /S:REQ", "zarsearch"}) {
    ProgramRun run = waitProgram(
        startProgram("/bin/sh", {"-c", command}, data.path(), stem, {{"PATH", bin.path()}}), stem);
    EXPECT_EQ(run.status, 1) << command;
    EXPECT_EQ(run.err,
              "The program needs a folder of its own and does not work in the command folder: "
              "place a link to it in a folder (ln -s PROGRAM FOLDER/zarsearch) and start it "
              "through that link.\n");
  }
  // The refusal comes before any folder is made, whether in the working directory or beside the
  // link.
  EXPECT_FALSE(fileExists(data.path("CTL")));
  EXPECT_FALSE(fileExists(bin.path("CTL")));
  ProgramRun help = waitProgram(startProgram("/bin/sh", {"-c", "zarsearch --help"}, data.path(),
                                             stem, {{"PATH", bin.path()}}),
                                stem);
  EXPECT_EQ(help.status, 0);
}

TEST(StartupTest, TheMenuNeedsATerminal) {
  TempDir dir;
  // No arguments at all, and arguments with a stray word and an empty /S:, both end at the menu.
  for (const auto& args : {std::vector<std::string>{}, {"/D:5", "junk", "/S:"}}) {
    ProgramRun run = runProgram(dir.path(), args);
    EXPECT_EQ(run.status, 1);
    // runProgram gives standard input from /dev/null, so there is no terminal and the menu
    // refuses.
    EXPECT_NE(run.err.find("The menu needs a terminal"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("/S:"), std::string::npos);
    EXPECT_NE(run.err.find("/A:"), std::string::npos);
  }
}

TEST(StartupTest, AMissingRequestIsReportedWithStatus1) {
  TempDir dir;
  ProgramRun run = runProgram(dir.path(), {"/s:req"});
  EXPECT_EQ(run.status, 1);
  // The request name is upper-cased and given the ZQS extension.
  EXPECT_EQ(run.err, "File not found: REQ.ZQS\n");
  EXPECT_FALSE(fileExists(dir.path("REQ.RES")));
}

TEST(StartupTest, ADamagedControlTableEndsTheRun) {
  TempDir dir;
  ::mkdir(dir.path("CTL").c_str(), 0777);
  writeFileBytes(dir.path("CTL/_GSET.DBF"), "garbage");
  ProgramRun run = runProgram(dir.path(), {"/S:REQ"});
  EXPECT_EQ(run.status, 1);
  // The damaged table ends the run before the request is looked for: the message names CTL, not
  // REQ.ZQS.
  EXPECT_EQ(run.err, "CTL\\_GSET.DBF cannot be opened.\n");
}

}  // namespace
