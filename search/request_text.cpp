#include "search/request_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "kstbase/dos_path.h"
#include "kstbase/fd_io.h"
#include "kstbase/system_error.h"

namespace {

constexpr char kEndOfFile = 26;  // Ctrl-Z
constexpr std::string_view kWhiteSpace = " \t\n\v\f";

// The whole content of an open file of about `size` bytes; false on a read
// error (never taken for the end of the file).
bool readAll(int fd, std::size_t size, std::string& bytes) {
  bytes.reserve(size);
  return readToEnd(fd, bytes);
}

// Removes every carriage return, moving the text between two of them at once
// (a request names a listing a line: thousands of lines).
void dropCarriageReturns(std::string& text) {
  std::size_t to = text.find('\r');
  if (to == std::string::npos)
    return;
  for (std::size_t from = to + 1; from < text.size();) {
    std::size_t next = text.find('\r', from);
    if (next == std::string::npos)
      next = text.size();
    std::memmove(text.data() + to, text.data() + from, next - from);
    to += next - from;
    from = next + 1;
  }
  text.resize(to);
}

}  // namespace

RequestText::RequestText(std::string bytes) : text_(std::move(bytes)) {
  const std::size_t end = text_.find(kEndOfFile);
  if (end != std::string::npos)
    text_.resize(end);
  dropCarriageReturns(text_);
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
  std::string bytes;
  const bool read = readAll(fd, static_cast<std::size_t>(st.st_size), bytes);
  ::close(fd);
  if (!read)
    throw SystemError(displayName + " cannot be read.");
  return RequestText(std::move(bytes));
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

std::string_view RequestText::upperCased(Line line) {
  if (line.text.empty())
    return line.text;
  char* begin = text_.data() + (line.text.data() - text_.data());
  for (char* c = begin; c != begin + line.text.size(); ++c) {
    if (*c >= 'a' && *c <= 'z')
      *c = static_cast<char>(*c - 'a' + 'A');
  }
  return line.text;
}
