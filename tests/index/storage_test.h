// storage_test: helpers for the index storage tests: a temporary directory,
// little-endian words read from and written into files, and a fixture that
// runs the index checker on every index a test leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/expect_error.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_case.h"

// The int32 at offset of a byte string (little-endian).
std::int32_t wordIn(const std::string& bytes, std::size_t offset);
// The int32 at offset of a file.
std::int32_t wordAt(const std::string& path, std::size_t offset);
// Writes the words as a new file.
void writeWords(const std::string& path, const std::vector<std::int32_t>& words);
// Overwrites one int32 (or one uint16) of an existing file.
void patchWord(const std::string& path, std::size_t offset, std::int32_t value);
void patchUint16(const std::string& path, std::size_t offset, std::uint16_t value);
// Cuts a file to length bytes.
void truncateFile(const std::string& path, std::size_t length);

// A fresh directory per test. When the test ends, every ".NDX" file it left
// (in any folder below) is verified by the index checker, but for the files
// that are no whole index on purpose (leaveUnchecked: damaged, or a tree whose
// values are no chains); in a fixture whose files are block files without a
// tree (blockFilesOnly_), the free-space ring alone is.
class StorageTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return dir_.path(name); }
  void leaveUnchecked(const std::string& path) { unchecked_.push_back(path); }
  void TearDown() override;

  bool blockFilesOnly_ = false;

 private:
  TempDir dir_;
  std::vector<std::string> unchecked_;
};
