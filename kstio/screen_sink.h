// screen_sink: progress lines written into the Screen as teletype output.
//
// The interactive mode points consoleLog() here, so progress scrolls inside
// the screen instead of corrupting the terminal. A line feed becomes carriage
// return + line feed (the teletype only moves down on LF). The screen is shown
// at most about 30 times a second while text streams in, and at once after
// every "Indexing ..." line and "Aborted..." line, so that each of them reaches
// the terminal; the keyboard shows it before every wait, and finish() shows
// what is left.
//
// With a status line (an indexing run, IndexingScreen) the last row is kept
// out of the scrolling: it shows the latest "Indexing Area: " and "Indexing
// Directory: " values in the desktop's status colours, and the sink counts
// the listings ("Indexing Directory: " lines) and records ("Record: " lines)
// it has seen.
//
// Use: ScreenSink sink; consoleLog().setSink(&sink, true); ... index ...;
// consoleLog().setSink(nullptr, false); sink.finish();
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "kstbase/console_log.h"
#include "kstio/screen.h"

class ScreenSink : public ConsoleSink {
 public:
  // target: not owned; nullptr means the process-wide screen() at each write.
  explicit ScreenSink(Screen* target = nullptr, bool statusLine = false);

  void write(std::string_view text) override;
  // Refreshes the screen when the last refresh is more than a frame ago.
  void flush() override;
  // Refreshes now.
  void finish();

  // Writes `text` on the status line (with statusLine), padded with blanks.
  void showStatus(std::string_view text);

  std::int64_t listings() const { return listings_; }
  std::int64_t records() const { return records_; }

 private:
  Screen& target() const { return target_ != nullptr ? *target_ : screen(); }
  // Teletype text without line feeds; with a status line it never reaches the last row.
  void writeText(std::string_view text);
  void lineFeed();
  // The line just ended: counts, the status line, an immediate refresh.
  void endOfLine();
  void refreshNow();

  Screen* target_;  // not owned
  bool statusLine_;
  std::chrono::steady_clock::time_point lastRefresh_{};
  bool dirty_ = false;
  std::string line_;  // the start of the line being written (enough to recognise it)
  std::string area_, directory_;
  std::int64_t listings_ = 0;
  std::int64_t records_ = 0;
};
