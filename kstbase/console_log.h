// console_log: the line-oriented progress stream of the system (standard
// output). The indexer, the search and the command line write their progress
// lines here; the system writes no log file.
//
// Buffering: on a terminal every insertion is shown at once. When standard
// output is a file or a pipe the text is block-buffered and flushed at the
// "Indexing Area: " and "Indexing Directory: " lines (their writers call
// flush()), before an error message and at exit: an indexing run writes about
// 50 bytes of word notes per record, and a system call per line would cost as
// much as the indexing itself. In the interactive mode the stream is pointed
// at the screen (setSink), where progress is written as teletype output.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Where the text goes.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;
  virtual void write(std::string_view text) = 0;
  virtual void flush() {}
};

class ConsoleLog {
 public:
  struct EndLine {};
  static constexpr EndLine endl{};

  // A stream over standard output (file descriptor 1).
  ConsoleLog();
  ~ConsoleLog();

  ConsoleLog& operator<<(const char* text);  // a null pointer writes nothing
  // Appends to the buffer; the indexer writes a word note per word it stores,
  // so appending that fits is inline and the rest out of line.
  ConsoleLog& operator<<(std::string_view text) {
    if (!unitBuffered_ && text.size() <= kBufferLimit - used_) {
      std::copy(text.begin(), text.end(), buffer_.get() + used_);
      used_ += text.size();
      return *this;
    }
    return insertAndFlush(text);
  }
  ConsoleLog& operator<<(const std::string& text) { return *this << std::string_view(text); }
  ConsoleLog& operator<<(std::int64_t value);
  ConsoleLog& operator<<(int value) { return *this << static_cast<std::int64_t>(value); }
  ConsoleLog& operator<<(EndLine) { return *this << std::string_view("\n", 1); }

  // Hands what is buffered to the sink and flushes it.
  void flush();

  // Ends a line that a caller began and did not end (an error message must
  // not be appended to a "Record: " line).
  void endPartialLine() {
    bool partial = used_ == 0 ? !atLineStart_ : buffer_[used_ - 1] != '\n';
    if (partial)
      *this << endl;
  }

  // Redirects the stream (not owned; nullptr returns to standard output).
  // unitBuffered: flush after every insertion.
  void setSink(ConsoleSink* sink, bool unitBuffered);
  ConsoleSink* sink() const { return sink_; }
  bool unitBuffered() const { return unitBuffered_; }

 private:
  static constexpr std::size_t kBufferLimit = 1 << 16;

  // Appends what does not fit or must be shown at once: the buffer is handed
  // to the sink when the text does not fit in it, and after the text when the
  // stream is unit-buffered or the buffer is full.
  ConsoleLog& insertAndFlush(std::string_view text);

  ConsoleSink* sink_;  // not owned
  bool unitBuffered_;
  std::unique_ptr<char[]> buffer_;  // kBufferLimit bytes, used_ of them taken
  std::size_t used_ = 0;
  bool atLineStart_ = true;  // the last text handed to the sink ended a line
};

// The process-wide stream.
ConsoleLog& consoleLog();

// A sink that collects the text, for tests.
class StringSink : public ConsoleSink {
 public:
  void write(std::string_view text) override { text_.append(text); }
  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};
