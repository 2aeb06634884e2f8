// The program's own folder: the directory of the path it was started with,
// never the command folder it is installed into.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

#include "kstbase/system_error.h"
#include "shell/application.h"
#include "tests/support/temp_dir.h"

namespace {

// Returns "" if getcwd fails, so a failed call never matches a real expected path.
std::string currentDirectory() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

// Expected folders are compared in resolved form, without links, against what getcwd reports.
std::string realPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) != nullptr ? buffer : "";
}

class ProgramDirectoryTest : public ::testing::Test {
 protected:
  // start_ is declared before dir_, so the starting folder is recorded before the temporary
  // folders are made under dir_.
  ProgramDirectoryTest() : start_(currentDirectory()) {
    ::mkdir(dir_.path("data").c_str(), 0777);
    ::mkdir(dir_.path("bin").c_str(), 0777);
    // binlink points at bin, so a path through binlink names the command folder by another name.
    [[maybe_unused]] int linked = ::symlink("bin", dir_.path("binlink").c_str());
  }
  // Returning to the start folder happens in the destructor body, before dir_ and its folders are
  // destroyed.
  ~ProgramDirectoryTest() override { [[maybe_unused]] int ignored = ::chdir(start_.c_str()); }

  const std::string start_;
  TempDir dir_;
};

TEST_F(ProgramDirectoryTest, TheFolderOfTheStartPathBecomesCurrent) {
  const std::string commandFolders = dir_.path("bin");
  // The program path's directory, data, becomes current. It is not the command folder bin.
  enterProgramDirectory(dir_.path("data/zarsearch").c_str(), commandFolders);
  EXPECT_EQ(currentDirectory(), realPath(dir_.path("data")));
  // A program path directly under / makes the root folder current.
  enterProgramDirectory("/zarsearch", commandFolders);
  EXPECT_EQ(currentDirectory(), "/");
}

TEST_F(ProgramDirectoryTest, TheCommandPathAndTheCommandFolderAreRefused) {
  const std::string elsewhere = dir_.path("data");
  struct Case {
    std::string program;
    std::string commandFolders;
  } cases[] = {
      {"zarsearch", ""},  // found through PATH: no folder in argv[0]
      {dir_.path("bin/zarsearch"), dir_.path("bin")},
      {dir_.path("bin/zarsearch"), "/nowhere::" + dir_.path("bin")},
      {dir_.path("binlink/zarsearch"), dir_.path("bin")},  // the same folder by a link
      {dir_.path("bin/zarsearch"), dir_.path("binlink")},
  };
  for (const Case& c : cases) {
    // Each case starts from data, so the check below shows that a refused call left the working
    // directory unchanged.
    ASSERT_EQ(::chdir(elsewhere.c_str()), 0);
    try {
      enterProgramDirectory(c.program.c_str(), c.commandFolders);
      ADD_FAILURE() << c.program << " with " << c.commandFolders << " was accepted";
    } catch (const SystemError& error) {
      // Only part of the message is matched, so the rest of the wording can differ.
      EXPECT_NE(std::string(error.what()).find("folder of its own"), std::string::npos);
    }
    EXPECT_EQ(currentDirectory(), realPath(elsewhere)) << c.program;
  }
}

}  // namespace
