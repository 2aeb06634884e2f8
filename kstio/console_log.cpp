/*
 * Buffers progress text and hands it to a sink, which is standard output unless setSink chose
 * another. Each insertion appends to buffer_, then afterInsert flushes at once when unit-buffered
 * (a terminal at descriptor 1 by default) or when the buffer reaches 64 KiB. Otherwise text waits
 * for an explicit flush or for destruction. consoleLog hands out one shared instance.
 */
#include "kstio/console_log.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace {

constexpr std::size_t kBufferLimit = 1 << 16;

// Standard output, written with write(2); errors (a closed pipe) are dropped:
// progress is informational, and the run's result is in its files and exit status.
class StandardOutputSink : public ConsoleSink {
 public:
  void write(std::string_view text) override {
    while (!text.empty()) {
      // write may move fewer bytes than asked. The loop resumes after the written part, retries
      // after EINTR and drops the rest on any other error.
      ssize_t put = ::write(1, text.data(), text.size());
      if (put < 0) {
        if (errno == EINTR)
          continue;
        return;
      }
      text.remove_prefix(static_cast<std::size_t>(put));
    }
  }
};

StandardOutputSink& standardOutput() {
  static StandardOutputSink sink;
  return sink;
}

}  // namespace

ConsoleLog::ConsoleLog() : sink_(&standardOutput()), unitBuffered_(::isatty(1) == 1) {}

ConsoleLog::~ConsoleLog() {
  flush();
}

ConsoleLog& ConsoleLog::operator<<(const char* text) {
  if (text != nullptr)
    *this << std::string_view(text);
  return *this;
}

ConsoleLog& ConsoleLog::operator<<(std::string_view text) {
  buffer_.append(text);
  afterInsert();
  return *this;
}

ConsoleLog& ConsoleLog::operator<<(std::int64_t value) {
  char digits[24];
  // 24 characters hold any int64 in decimal (at most 20 with the sign), so to_chars cannot run out
  // of room.
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  buffer_.append(digits, result.ptr);
  afterInsert();
  return *this;
}

ConsoleLog& ConsoleLog::operator<<(EndLine) {
  buffer_.push_back('\n');
  afterInsert();
  return *this;
}

void ConsoleLog::afterInsert() {
  if (unitBuffered_ || buffer_.size() >= kBufferLimit)
    flush();
}

void ConsoleLog::flush() {
  if (!buffer_.empty()) {
    // Whether the output ended on a newline is recorded before the buffer is cleared.
    atLineStart_ = buffer_.back() == '\n';
    sink_->write(buffer_);
    buffer_.clear();
  }
  // The sink is flushed even when nothing was buffered.
  sink_->flush();
}

void ConsoleLog::setSink(ConsoleSink* sink, bool unitBuffered) {
  flush();
  // A null sink restores standard output, and buffering is then chosen again by whether descriptor
  // 1 is a terminal.
  sink_ = sink != nullptr ? sink : &standardOutput();
  unitBuffered_ = sink != nullptr ? unitBuffered : (::isatty(1) == 1);
}

ConsoleLog& consoleLog() {
  static ConsoleLog log;
  return log;
}
