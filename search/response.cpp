#include "search/response.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include "kstbase/dos_path.h"
#include "kstbase/file_utils.h"
#include "kstbase/system_error.h"
#include "search/retired_file.h"
#include "search/search_directory.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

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
  // A hit line is put together in a buffer and appended at once.
  char line[64];
  for (const auto& [record, word] : directory.hits()) {
    char* end = std::to_chars(line, line + 12, record).ptr;
    *end++ = ' ';
    if (word.size() + kLineEnd.size() <= static_cast<std::size_t>(line + sizeof line - end)) {
      end = std::copy(word.begin(), word.end(), end);
      end = std::copy(kLineEnd.begin(), kLineEnd.end(), end);
      out.append(line, end);
    } else {
      out.append(line, end).append(word).append(kLineEnd);
    }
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
  } else {
    const std::string responsePath = resolveDosPath(responseName);
    RetiredFile old(responsePath);
    if (::rename(temporaryPath.c_str(), responsePath.c_str()) != 0) {
      failure = responseName + " cannot be replaced.";
    } else {
      old.release();
      return;
    }
  }
  deleteFile(temporaryName);
  deleteFile(responseName);
  throw SystemError(failure);
}
