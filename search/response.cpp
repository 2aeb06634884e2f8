#include "search/response.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "kstbase/dos_path.h"
#include "kstbase/file_utils.h"
#include "kstbase/system_error.h"
#include "search/search_directory.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

void appendNumber(std::string& out, std::int32_t value) {
  char digits[12];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// Creates (or empties) the file and writes all of `content`; false on any failure.
bool writeWholeFile(const std::string& path, const std::string& content) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    return false;
  bool ok = true;
  for (std::size_t done = 0; ok && done < content.size();) {
    ssize_t put = ::write(fd, content.data() + done, content.size() - done);
    if (put < 0 && errno == EINTR)
      continue;
    ok = put > 0;
    if (ok)
      done += static_cast<std::size_t>(put);
  }
  return (::close(fd) == 0) && ok;
}

}  // namespace

void writeBlock(const SearchDirectory& directory, std::string& out) {
  if (directory.hits().empty())
    return;
  out.append(kLineEnd);
  out.append(directory.name()).append(".DBF ").append(directory.description());
  out.append(kLineEnd);
  for (const auto& [record, word] : directory.hits()) {
    appendNumber(out, record);
    out.push_back(' ');
    out.append(word).append(kLineEnd);
  }
}

std::string responseText(const std::vector<SearchDirectory>& directories) {
  std::string out;
  for (const SearchDirectory& directory : directories)
    writeBlock(directory, out);
  return out;
}

void putResponseFile(const std::string& baseName, const std::string& content) {
  const std::string temporaryName = baseName + ".TMP";
  const std::string responseName = baseName + ".RES";
  const std::string temporaryPath = resolveDosPath(temporaryName);
  std::string failure;
  if (!writeWholeFile(temporaryPath, content)) {
    failure = temporaryName + " cannot be written.";
  } else if (::rename(temporaryPath.c_str(), resolveDosPath(responseName).c_str()) != 0) {
    failure = responseName + " cannot be replaced.";
  }
  if (failure.empty())
    return;
  deleteFile(temporaryName);
  deleteFile(responseName);
  throw SystemError(failure);
}
