// screen_sink: progress lines written into the Screen as teletype output.
//
// The interactive mode points consoleLog() here while it indexes, so progress
// scrolls inside the screen instead of corrupting the terminal. A line feed
// becomes carriage return + line feed (the teletype only moves down on LF).
// The stream hands text on at most about 30 times a second (paced) and at each
// "Indexing ..." line; the screen is shown at most as often, the keyboard shows
// it before every wait, and finish() shows what is left.
//
// Use: ScreenSink sink; consoleLog().setSink(&sink, true); ... index ...;
// consoleLog().setSink(nullptr, false); sink.finish();
#pragma once

#include <chrono>

#include "kstio/console_log.h"
#include "kstio/screen.h"

class ScreenSink : public ConsoleSink {
 public:
  // target: not owned; nullptr means the process-wide screen() at each write.
  explicit ScreenSink(Screen* target = nullptr);

  void write(std::string_view text) override;
  // Refreshes the screen when the last refresh is more than a frame ago.
  void flush() override;
  // Refreshes now.
  void finish();

 private:
  Screen& target() const { return target_ != nullptr ? *target_ : screen(); }

  Screen* target_;  // not owned
  std::chrono::steady_clock::time_point lastRefresh_{};
  bool dirty_ = false;
};
