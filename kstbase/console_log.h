// console_log: the line-oriented progress stream of the system (standard
// output). The indexer, the search and the command line write their progress
// lines here; the system writes no log file.
//
// Buffering: the text is collected in a 64 KiB buffer and handed to the sink
// in large pieces: when the buffer is full, at the "Indexing Area: " and
// "Indexing Directory: " lines (their writers call flush()), before the
// program waits for a key, before an error message and at exit. An indexing
// run writes about 50 bytes of word notes per record, and a system call per
// line would cost as much as the indexing itself. A paced stream (standard
// output on a terminal, and the screen of the interactive mode, see setSink)
// is also handed on at the end of a line when the last hand-over is more than
// a frame (about 1/30 s) ago, so that a person sees the progress move; a
// terminal shown every insertion at once made indexing 30 times slower.
//
// One stream per thread: consoleLog() is the process-wide stream unless the
// calling thread has pointed it at a stream of its own (ThreadRedirect); the
// indexer's workers collect each listing's progress that way, and only the
// thread that runs the program writes to the process-wide stream.
#pragma once

#include <algorithm>
#include <chrono>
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
  static constexpr std::chrono::milliseconds kFrame{33};

  // A stream over standard output (file descriptor 1), paced when it is a terminal.
  ConsoleLog();
  // A stream over `sink` (not owned), not paced.
  explicit ConsoleLog(ConsoleSink& sink);
  ~ConsoleLog();
  ConsoleLog(const ConsoleLog&) = delete;
  ConsoleLog& operator=(const ConsoleLog&) = delete;

  ConsoleLog& operator<<(const char* text);  // a null pointer writes nothing
  // Appends to the buffer; the indexer writes a word note per word it stores,
  // so appending that fits is inline and the rest out of line.
  ConsoleLog& operator<<(std::string_view text) {
    if (text.size() <= kBufferLimit - used_) {
      std::copy(text.begin(), text.end(), buffer_.get() + used_);
      used_ += text.size();
      return *this;
    }
    return insertAndFlush(text);
  }
  ConsoleLog& operator<<(const std::string& text) { return *this << std::string_view(text); }
  ConsoleLog& operator<<(std::int64_t value);
  ConsoleLog& operator<<(int value) { return *this << static_cast<std::int64_t>(value); }
  ConsoleLog& operator<<(EndLine) {
    *this << std::string_view("\n", 1);
    if (paced_)
      flushIfDue();
    return *this;
  }

  // Hands what is buffered to the sink and flushes it.
  void flush();
  // flush() when the stream is paced and the last hand-over is a frame ago.
  void flushIfDue();

  // Ends a line that a caller began and did not end (an error message must
  // not be appended to a "Record: " line).
  void endPartialLine() {
    bool partial = used_ == 0 ? !atLineStart_ : buffer_[used_ - 1] != '\n';
    if (partial)
      *this << endl;
  }

  // Redirects the stream (not owned; nullptr returns to standard output, paced
  // when it is a terminal). paced: see above.
  void setSink(ConsoleSink* sink, bool paced);
  ConsoleSink* sink() const { return sink_; }
  bool paced() const { return paced_; }

  // Points consoleLog() of the constructing thread at `log` while it lives.
  class ThreadRedirect {
   public:
    explicit ThreadRedirect(ConsoleLog& log);
    ~ThreadRedirect();
    ThreadRedirect(const ThreadRedirect&) = delete;
    ThreadRedirect& operator=(const ThreadRedirect&) = delete;

   private:
    ConsoleLog* saved_;
  };

 private:
  static constexpr std::size_t kBufferLimit = 1 << 16;

  // Appends what does not fit: the buffer is handed to the sink first, and
  // text longer than the buffer goes to the sink directly.
  ConsoleLog& insertAndFlush(std::string_view text);

  ConsoleSink* sink_;  // not owned
  bool paced_;
  std::unique_ptr<char[]> buffer_;  // kBufferLimit bytes, used_ of them taken
  std::size_t used_ = 0;
  bool atLineStart_ = true;  // the last text handed to the sink ended a line
  std::chrono::steady_clock::time_point lastFlush_{};
};

// The calling thread's stream: the process-wide one unless redirected.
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
