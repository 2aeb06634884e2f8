// indexing_screen: the screen of an indexing run started from the menu.
//
// While it lives, the progress stream (consoleLog()) scrolls on the screen
// above a status line (ScreenSink): on its left the area and the listing
// being indexed, on its right the key hint "Esc Abort". finish() puts a short
// summary on the status line,
//
//    Done: 3 listings, 1204 records, 0.4 s              Any key Continue
//    Aborted: 1 listing, 20 records, 0.1 s              Any key Continue
//
// and waits for a key, so the last screen stays until the operator has seen
// it. The destructor gives the stream and the screen back as they were.
#pragma once

#include <chrono>

#include "kstio/screen.h"
#include "kstio/screen_sink.h"

class IndexingScreen {
 public:
  IndexingScreen();
  ~IndexingScreen();
  IndexingScreen(const IndexingScreen&) = delete;
  IndexingScreen& operator=(const IndexingScreen&) = delete;

  // The summary, then waits for any key.
  void finish(bool aborted);

 private:
  ScreenImage saved_;
  ConsoleSink* previousSink_;
  bool previousPaced_;
  ScreenSink sink_;
  KeyHint hint_;
  std::chrono::steady_clock::time_point start_;
};

// "Done: 3 listings, 1204 records, 0.4 s" (or "Aborted: ...").
std::string indexingSummary(bool aborted, std::int64_t listings, std::int64_t records,
                            double seconds);
