/*
 * Lends the screen and the progress stream to an indexing run: construction saves the screen and
 * redirects the log, finish reports and waits, and destruction undoes both in reverse order.
 */
#include "kstio/indexing_screen.h"

#include <cstdio>
#include <string>

#include "kstbase/console_log.h"
#include "kstio/keyboard.h"

namespace {

std::string counted(std::int64_t count, const char* noun) {
  // Plural except for exactly one: 1 listing, 0 records.
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

}  // namespace

std::string indexingSummary(bool aborted, std::int64_t listings, std::int64_t records,
                            double seconds) {
  char time[32];
  std::snprintf(time, sizeof time, "%.1f s", seconds);
  return std::string(aborted ? "Aborted: " : "Done: ") + counted(listings, "listing") + ", " +
         counted(records, "record") + ", " + time;
}

IndexingScreen::IndexingScreen()
    : previousSink_(consoleLog().sink()),
      previousPaced_(consoleLog().paced()),
      sink_(nullptr, true),
      hint_("Esc Abort"),
      start_(std::chrono::steady_clock::now()) {
  screen().saveScreen(saved_);
  // The sink and pacing being replaced were captured in the initializers above.
  consoleLog().setSink(&sink_, true);
}

IndexingScreen::~IndexingScreen() {
  consoleLog().setSink(previousSink_, previousPaced_);
  screen().restoreScreen(saved_);
}

void IndexingScreen::finish(bool aborted) {
  // First, so pending lines appear before the summary.
  consoleLog().flush();
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
  sink_.showStatus(" " +
                   indexingSummary(aborted, sink_.listings(), sink_.records(), elapsed.count()));
  screen().setKeyHint("Any key Continue");
  sink_.finish();
  waitKey();
}
