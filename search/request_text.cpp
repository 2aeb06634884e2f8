#include "search/request_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kstbase/dos_path.h"
#include "kstbase/fd_io.h"
#include "kstbase/system_error.h"

namespace {

constexpr char kEndOfFile = 26;  // Ctrl-Z
constexpr std::string_view kWhiteSpace = " \t\n\v\f";

// The whole content of an open file; a read error ends it where it happened.
std::string readAll(int fd) {
  std::string bytes;
  readToEnd(fd, bytes);
  return bytes;
}

}  // namespace

RequestText::RequestText(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(kEndOfFile));
  text_.reserve(bytes.size());
  // Carriage returns dropped: the runs between them are copied whole.
  for (std::size_t from = 0; from < bytes.size();) {
    std::size_t cr = bytes.find('\r', from);
    if (cr == std::string_view::npos)
      cr = bytes.size();
    text_.append(bytes.data() + from, cr - from);
    from = cr + 1;
  }
}

RequestText RequestText::load(const std::string& dosPath, const std::string& displayName) {
  // O_NONBLOCK: a named pipe in the request's place must not hang the run
  // (it is refused below); reading a regular file is not affected.
  int fd = ::open(resolveDosPath(dosPath).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (fd >= 0)
      ::close(fd);
    throw SystemError("File not found: " + displayName);
  }
  std::string bytes = readAll(fd);
  ::close(fd);
  return RequestText(bytes);
}

RequestText::Line RequestText::nextLine() {
  pos_ = text_.find_first_not_of(kWhiteSpace, pos_);
  if (pos_ == std::string::npos) {
    pos_ = text_.size();
    return {{}, true};
  }
  std::size_t end = text_.find('\n', pos_);
  bool endedByFile = end == std::string::npos;
  if (endedByFile)
    end = text_.size();
  std::string_view line(text_.data() + pos_, end - pos_);
  pos_ = endedByFile ? end : end + 1;
  return {line, endedByFile};
}
