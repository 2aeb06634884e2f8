/*
 * Creates a uniquely named directory under $TMPDIR, or /tmp, for each TempDir and deletes its
 * whole tree on destruction. The free functions are whole-file helpers that tests use with it.
 */
#include "tests/support/temp_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/zartest.XXXXXX";
  // mkdtemp fills in the six X's in place, so pattern becomes the real path; failure throws
  // instead of leaving path_ empty.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error code swallows failures, so teardown never throws from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool fileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string copyFixture(const std::string& relative, const std::string& directory) {
  std::string source = std::string(ZAR_FIXTURES_DIR) + "/" + relative;
  std::string target = directory + "/" + std::filesystem::path(relative).filename().string();
  std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
  return target;
}
