// BuildLock: a second run of the same listing waits for the first, then
// builds in a file of its own; it never empties the file the first one
// renamed into place.
#include "indexer/build_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <utility>

#include "kstbase/console_log.h"
#include "kstbase/system_error.h"
#include "tests/support/temp_dir.h"

namespace {

// Calls `action` the first time the waiting line is written.
class WaitingSink : public ConsoleSink {
 public:
  explicit WaitingSink(std::function<void()> action) : action_(std::move(action)) {}
  void write(std::string_view text) override {
    text_.append(text);
    if (action_ && text_.find("Waiting for another run") != std::string::npos)
      std::exchange(action_, nullptr)();
  }
  std::string text_;

 private:
  std::function<void()> action_;
};

// Points the progress stream at a sink for as long as it lives.
class SinkInstalled {
 public:
  explicit SinkInstalled(ConsoleSink& sink) { consoleLog().setSink(&sink, true); }
  ~SinkInstalled() { consoleLog().setSink(nullptr, false); }
};

class BuildLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    ::mkdir("INDEXES", 0777);
    ::mkdir("INDEXES/1", 0777);
  }
  void TearDown() override { ASSERT_EQ(::chdir("/"), 0); }

  TempDir dir_;
  const std::string building_ = "INDEXES\\1\\QL000001.$$$";
};

TEST_F(BuildLockTest, ASecondRunWaitsAndThenBuildsInANewFile) {
  struct Row {
    const char* how;  // the first run ends by...
    std::function<void()> end;
    const char* finished;  // what INDEXES/1/QL000001.NDX then holds ("" = none)
  };
  const Row rows[] = {
      {"renaming its index into place",
       [] { ASSERT_EQ(::rename("INDEXES/1/QL000001.$$$", "INDEXES/1/QL000001.NDX"), 0); },
       "the first run's index"},
      {"removing its file after Escape", [] { ::unlink("INDEXES/1/QL000001.$$$"); }, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    ::unlink("INDEXES/1/QL000001.NDX");
    auto first = std::make_unique<BuildLock>(building_);
    writeFileBytes("INDEXES/1/QL000001.$$$", "the first run's index");
    WaitingSink sink([&] {
      row.end();
      first.reset();
    });
    SinkInstalled installed(sink);
    BuildLock second(building_);
    EXPECT_EQ(sink.text_, "Waiting for another run to finish INDEXES\\1\\QL000001.$$$.\n");
    EXPECT_EQ(readFileBytes("INDEXES/1/QL000001.NDX"), row.finished);
    ASSERT_TRUE(fileExists("INDEXES/1/QL000001.$$$"));
    EXPECT_EQ(readFileBytes("INDEXES/1/QL000001.$$$"), "");
  }
}

TEST_F(BuildLockTest, GivesUpWhenTheOtherRunKeepsTheLock) {
  BuildLock first(building_);
  writeFileBytes("INDEXES/1/QL000001.$$$", "half an index");
  StringSink sink;
  SinkInstalled installed(sink);
  try {
    BuildLock second(building_, std::chrono::milliseconds(0));
    ADD_FAILURE() << "the second lock was taken";
  } catch (const SystemError& e) {
    EXPECT_STREQ(e.what(), "INDEXES\\1\\QL000001.$$$ is being built by another run.");
  }
  EXPECT_EQ(readFileBytes("INDEXES/1/QL000001.$$$"), "half an index");
}

TEST_F(BuildLockTest, EmptiesWhatAnEarlierRunLeftAndReportsAMissingFolder) {
  writeFileBytes("INDEXES/1/QL000001.$$$", "left by a killed run");
  ::chmod("INDEXES/1/QL000001.$$$", 0444);  // and read-only (which binds users other than root)
  {
    BuildLock lock(building_);
    EXPECT_EQ(readFileBytes("INDEXES/1/QL000001.$$$"), "");
  }
  try {
    BuildLock lock("INDEXES\\2\\QL000002.$$$");
    ADD_FAILURE() << "a lock without a folder";
  } catch (const SystemError& e) {
    EXPECT_STREQ(e.what(), "INDEXES\\2\\QL000002.$$$ cannot be created.");
  }
}

}  // namespace
