/*
 * Implements the buffered stream. Text collects in a fixed buffer and goes to the sink on flush,
 * or straight through when longer than the buffer. Paced streams also hand over once a frame has
 * passed. consoleLog() returns the stream of the calling thread's live ThreadRedirect, and
 * otherwise one process-wide stream over standard output.
 */
#include "kstbase/console_log.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include "kstbase/fd_io.h"

namespace {

// Standard output, written with write(2); errors (a closed pipe) are dropped:
// progress is informational, and the run's result is in its files and exit status.
class StandardOutputSink : public ConsoleSink {
 public:
  void write(std::string_view text) override { writeFully(1, text.data(), text.size()); }
};

// Built on first use and shared by every stream that writes to standard output.
StandardOutputSink& standardOutput() {
  static StandardOutputSink sink;
  return sink;
}

// Kept per thread, so a worker's redirect never reaches another thread's consoleLog().
thread_local ConsoleLog* t_redirected = nullptr;

}  // namespace

ConsoleLog::ConsoleLog()
    : sink_(&standardOutput()),
      paced_(::isatty(1) == 1),
      buffer_(std::make_unique_for_overwrite<char[]>(kBufferLimit)) {}

ConsoleLog::ConsoleLog(ConsoleSink& sink)
    : sink_(&sink), paced_(false), buffer_(std::make_unique_for_overwrite<char[]>(kBufferLimit)) {}

ConsoleLog::~ConsoleLog() {
  flush();
}

ConsoleLog& ConsoleLog::operator<<(const char* text) {
  if (text != nullptr)
    *this << std::string_view(text);
  return *this;
}

ConsoleLog& ConsoleLog::operator<<(std::int64_t value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  return *this << std::string_view(digits, static_cast<std::size_t>(result.ptr - digits));
}

ConsoleLog& ConsoleLog::insertAndFlush(std::string_view text) {
  // With used_ at 60000, a 10000-byte text does not fit in the remaining 5536 bytes, so the buffer
  // is handed over first.
  if (text.size() > kBufferLimit - used_)
    flush();
  if (text.size() > kBufferLimit) {  // too long for the buffer: straight to the sink
    // The buffer is already empty here, so the line state comes from this text alone.
    atLineStart_ = text.ends_with('\n');
    sink_->write(text);
    sink_->flush();
    return *this;
  }
  std::copy(text.begin(), text.end(), buffer_.get() + used_);
  used_ += text.size();
  return *this;
}

void ConsoleLog::flushIfDue() {
  if (paced_ && std::chrono::steady_clock::now() - lastFlush_ >= kFrame)
    flush();
}

void ConsoleLog::flush() {
  // The time is taken even when nothing is buffered, so flushIfDue() waits a full frame
  // afterwards.
  if (paced_)
    lastFlush_ = std::chrono::steady_clock::now();
  if (used_ > 0) {
    // Records whether the handed text ended a line; endPartialLine() reads this once the buffer is
    // empty.
    atLineStart_ = buffer_[used_ - 1] == '\n';
    sink_->write(std::string_view(buffer_.get(), used_));
    used_ = 0;
  }
  sink_->flush();
}

void ConsoleLog::setSink(ConsoleSink* sink, bool paced) {
  // Text already buffered goes to the old sink before the switch.
  flush();
  sink_ = sink != nullptr ? sink : &standardOutput();
  // With nullptr the paced argument is ignored and pacing follows whether fd 1 is a terminal.
  paced_ = sink != nullptr ? paced : (::isatty(1) == 1);
}

ConsoleLog::ThreadRedirect::ThreadRedirect(ConsoleLog& log) : saved_(t_redirected) {
  // The previous redirect is saved, so nested redirects unwind in order on this thread.
  t_redirected = &log;
}

ConsoleLog::ThreadRedirect::~ThreadRedirect() {
  t_redirected = saved_;
}

ConsoleLog& consoleLog() {
  if (t_redirected != nullptr)
    return *t_redirected;
  static ConsoleLog log;
  return log;
}
