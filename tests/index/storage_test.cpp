/*
 * Loads whole files into a string, reads or patches 4-byte and 2-byte values at byte offsets
 * through the coding helpers, and writes the file back. StorageTest::TearDown walks everything
 * below the test directory and runs the index checker on each .NDX file that a test left and did
 * not exclude. In fixtures that set blockFilesOnly_, it checks only the free-space ring.
 */
#include "tests/index/storage_test.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "index/coding.h"
#include "index/index_check.h"

std::int32_t wordIn(const std::string& bytes, std::size_t offset) {
  // An offset too near the end records a non-fatal failure and returns 0, so the caller continues.
  // For example, offset 10 in a 12-byte string fails because 14 > 12.
  if (offset + 4 > bytes.size()) {
    ADD_FAILURE() << "offset " << offset << " beyond " << bytes.size() << " bytes";
    return 0;
  }
  return getInt32(reinterpret_cast<const unsigned char*>(bytes.data()) + offset);
}

std::int32_t wordAt(const std::string& path, std::size_t offset) {
  return wordIn(readFileBytes(path), offset);
}

void writeWords(const std::string& path, const std::vector<std::int32_t>& words) {
  // Word i occupies bytes 4*i to 4*i+3, so three words make a 12-byte file and an empty vector an
  // empty one.
  std::string bytes(4 * words.size(), '\0');
  for (std::size_t i = 0; i < words.size(); ++i) {
    putInt32(reinterpret_cast<unsigned char*>(bytes.data()) + 4 * i, words[i]);
  }
  writeFileBytes(path, bytes);
}

void patchWord(const std::string& path, std::size_t offset, std::int32_t value) {
  std::string bytes = readFileBytes(path);
  // An ASSERT in a void helper returns only from the helper, leaving the file untouched; the
  // calling test keeps running.
  ASSERT_LE(offset + 4, bytes.size());
  putInt32(reinterpret_cast<unsigned char*>(bytes.data()) + offset, value);
  writeFileBytes(path, bytes);
}

void patchUint16(const std::string& path, std::size_t offset, std::uint16_t value) {
  std::string bytes = readFileBytes(path);
  ASSERT_LE(offset + 2, bytes.size());
  putUint16(reinterpret_cast<unsigned char*>(bytes.data()) + offset, value);
  writeFileBytes(path, bytes);
}

void truncateFile(const std::string& path, std::size_t length) {
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(length)), 0);
}

void StorageTest::TearDown() {
  namespace fs = std::filesystem;
  // Matches by fs::equivalent, so a differently spelled path to the same file still counts as
  // listed. The error_code overload yields false instead of throwing.
  auto listed = [](const std::vector<std::string>& paths, const fs::path& file) {
    return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) {
      std::error_code error;
      return fs::equivalent(p, file, error);
    });
  };
  std::error_code error;
  // The error_code form ends the walk at the first error instead of throwing from TearDown.
  for (auto it = fs::recursive_directory_iterator(dir_.path(""), error);
       !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    std::string extension = it->path().extension().string();
    // Upper-casing makes ".ndx" and ".NDX" files both get checked.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // symlink_status keeps symbolic links, and whatever they point to, out of the check.
    if (!fs::is_regular_file(it->symlink_status(error)) || extension != ".NDX" ||
        listed(unchecked_, it->path())) {
      continue;
    }
    const std::string file = it->path().string();
    const IndexCheck check = blockFilesOnly_ ? checkFreeSpace(file) : checkIndex(file);
    EXPECT_TRUE(check.ok()) << file << ": " << check.problem;
  }
}
