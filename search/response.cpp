/*
 * Formats a response's blocks and sends them to a ResponseOutput, which is either a string or a
 * response file. ResponseFile gathers bytes in a 64 KiB buffer and writes larger pieces straight
 * to its temporary file. It copies earlier hit lines by reading them back from that file. A
 * failure only sets failed_, so later appends do nothing and commit() reports it.
 */
#include "search/response.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include "kstbase/dos_path.h"
#include "kstbase/fd_io.h"
#include "kstbase/system_error.h"
#include "search/retired_file.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Two runs answering the same request name take turns; one waits at most this long.
constexpr std::chrono::milliseconds kPatience = std::chrono::minutes(10);

bool writeAll(int fd, const char* bytes, std::size_t count) {
  return writeFully(fd, bytes, count) == count;
}

}  // namespace

void writeBlockHeader(ResponseOutput& out, std::string_view name, std::string_view description) {
  std::string header;
  // 9 is the two CR LF pairs plus ".DBF ".
  header.reserve(name.size() + description.size() + 9);
  header.append(kLineEnd).append(name).append(".DBF ").append(description).append(kLineEnd);
  out.append(header);
}

void writeHitLines(ResponseOutput& out, const std::vector<ListingSearch::Hit>& hits,
                   const QuerySet& query) {
  std::string lines;
  // Lines are gathered into pieces of about 64 KiB, so a huge hit list is never held whole.
  lines.reserve(std::min<std::size_t>(hits.size() * 16, 1 << 16));
  char number[16];
  for (const auto& [record, word] : hits) {
    lines.append(number, std::to_chars(number, number + sizeof number, record).ptr);
    lines += ' ';
    lines.append(query.word(word)).append(kLineEnd);
    if (lines.size() >= (1 << 16)) {
      out.append(lines);
      lines.clear();
    }
  }
  out.append(lines);
}

void ResponseText::appendEarlier(std::uint64_t from, std::uint64_t length) {
  text_.append(text_, static_cast<std::size_t>(from), static_cast<std::size_t>(length));
}

ResponseFile::ResponseFile(const std::string& baseName)
    : baseName_(baseName), responsePath_(resolveDosPath(baseName + ".RES")) {
  struct stat st;
  // The older response's identity is kept so that removeFiles deletes only that same file, never
  // one another run put there meanwhile.
  if (::lstat(responsePath_.c_str(), &st) == 0) {
    olderResponse_ = true;
    olderDevice_ = st.st_dev;
    olderInode_ = st.st_ino;
  }
  // A failure to create the temporary file is kept, not thrown, and is reported by commit().
  failed_ = temporary_.create(resolveDosPath(baseName + ".TMP"), kPatience) !=
            FreshFile::Outcome::Created;
  buffer_.reserve(kBufferSize);
}

ResponseFile::~ResponseFile() {
  if (!committed_)
    removeFiles(false);
}

void ResponseFile::append(std::string_view bytes) {
  if (failed_)
    return;
  // The buffer is emptied first whenever the new bytes would not fit; if that write fails, the
  // bytes are dropped.
  if (buffer_.size() + bytes.size() > kBufferSize && !flushBuffer())
    return;
  // A piece at least as large as the buffer is written directly, and the buffer is empty by then.
  if (bytes.size() >= kBufferSize) {
    failed_ = !writeAll(temporary_.fd(), bytes.data(), bytes.size());
    written_ += bytes.size();
  } else {
    buffer_.append(bytes);
  }
}

// Reads the bytes back from the file and appends them.
void ResponseFile::appendEarlier(std::uint64_t from, std::uint64_t length) {
  // Flushing first puts the bytes at `from` into the file before they are read back.
  if (failed_ || !flushBuffer())
    return;
  std::string piece(std::min<std::uint64_t>(length, kBufferSize), '\0');
  while (length > 0 && !failed_) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(length, piece.size()));
    const long got =
        preadSome(temporary_.fd(), piece.data(), want, static_cast<std::int64_t>(from));
    // A read that returns nothing, end of file included, ends the copy as a failure rather than
    // looping.
    if (got <= 0) {
      failed_ = true;
      break;
    }
    const auto count = static_cast<std::size_t>(got);
    failed_ = !writeAll(temporary_.fd(), piece.data(), count);
    written_ += count;
    from += count;
    length -= count;
  }
}

bool ResponseFile::flushBuffer() {
  if (!failed_ && !buffer_.empty()) {
    failed_ = !writeAll(temporary_.fd(), buffer_.data(), buffer_.size());
    written_ += buffer_.size();
  }
  buffer_.clear();
  return !failed_;
}

void ResponseFile::commit() {
  const std::string temporaryName = baseName_ + ".TMP";
  std::string failure;
  if (!flushBuffer()) {
    failure = temporaryName + " cannot be written.";
  } else {
    // Closed through a second descriptor, so that its report counts while
    // the first keeps the lock until the file has its final name.
    const int second = ::dup(temporary_.fd());
    if (second < 0 || ::close(second) != 0) {
      failure = temporaryName + " cannot be written.";
    } else {
      RetiredFile older(responsePath_);  // freed after the program has ended
      if (::rename(temporary_.path().c_str(), responsePath_.c_str()) != 0)
        failure = baseName_ + ".RES cannot be replaced.";
      else
        older.release();
    }
  }
  // committed_ is set before throwing so that the destructor leaves the files alone.
  if (!failure.empty()) {
    removeFiles(true);
    committed_ = true;
    throw SystemError(failure);
  }
  committed_ = true;
  temporary_.close();
}

void ResponseFile::removeFiles(bool olderResponseToo) {
  if (temporary_.fd() >= 0) {
    ::unlink(temporary_.path().c_str());  // the lock is held: the name is still this run's
    temporary_.close();
  }
  // An older response is removed only when asked, and only if it is still the very file seen at
  // construction.
  if (!olderResponseToo || !olderResponse_)
    return;
  struct stat st;
  if (::lstat(responsePath_.c_str(), &st) == 0 && st.st_dev == olderDevice_ &&
      st.st_ino == olderInode_) {
    ::unlink(responsePath_.c_str());
  }
}
