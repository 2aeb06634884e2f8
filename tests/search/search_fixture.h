// search_fixture: a test that runs in a fresh current directory (request,
// response and index paths are relative to it) and captures the progress lines.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "kstbase/console_log.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_case.h"

class SearchFixture : public testing::Test {
 protected:
  void SetUp() override {
    char buffer[PATH_MAX];
    ASSERT_NE(::getcwd(buffer, sizeof buffer), nullptr);
    previous_ = buffer;
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    consoleLog().setSink(&console_, false);
  }

  void TearDown() override {
    consoleLog().setSink(nullptr, false);
    ASSERT_EQ(::chdir(previous_.c_str()), 0);
  }

  // The progress lines written so far.
  std::string console() {
    consoleLog().flush();
    return console_.text();
  }

  TempDir dir_;
  StringSink console_;

 private:
  std::string previous_;
};
