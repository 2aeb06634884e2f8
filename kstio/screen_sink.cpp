/*
 * Splits progress text at line feeds and writes each piece into a Screen as teletype output,
 * turning every line feed into a carriage return plus a line feed. With a status line, writeText
 * and lineFeed keep the cursor within rows 0 to rows()-2 by scrolling only that region, so that
 * showStatus alone owns the last row. line_ gathers the start of each line across write calls;
 * endOfLine reads it when the line ends to update the area, directory and counts, and refreshes at
 * once for the lines it shows. flush refreshes only while dirty_ is set and a frame has passed;
 * refreshNow clears dirty_ and restarts the frame.
 */
#include "kstio/screen_sink.h"

#include <algorithm>
#include <vector>

#include "kstio/memory_screen.h"

namespace {

constexpr std::chrono::milliseconds kFrame(33);
constexpr std::string_view kAreaLine = "Indexing Area: ";
constexpr std::string_view kDirectoryLine = "Indexing Directory: ";
constexpr std::string_view kRecordLine = "Record: ";
constexpr std::string_view kAbortedLine = "Aborted...";
// Enough of a line to recognise it and to show its name.
constexpr std::size_t kLineKept = 160;

}  // namespace

ScreenSink::ScreenSink(Screen* target, bool statusLine)
    : target_(target), statusLine_(statusLine) {}

void ScreenSink::write(std::string_view text) {
  while (!text.empty()) {
    std::size_t lineEnd = text.find('\n');
    std::string_view piece = text.substr(0, lineEnd);
    writeText(piece);
    // Only the first kLineKept bytes of a line are kept, whatever the pieces: with 150 kept, a
    // 30-byte piece adds just 10.
    if (line_.size() < kLineKept)
      line_.append(piece.substr(0, kLineKept - line_.size()));
    // Text without a line feed ends here, and line_ keeps growing across later write calls until
    // one arrives.
    if (lineEnd == std::string_view::npos)
      break;
    lineFeed();
    endOfLine();
    text.remove_prefix(lineEnd + 1);
  }
  // Set even for empty text, so the next flush refreshes.
  dirty_ = true;
}

void ScreenSink::writeText(std::string_view text) {
  Screen& out = target();
  if (!statusLine_) {
    out.writeTeletype(text);
    return;
  }
  // The scrolling rows are 0 to bottom; the cursor may wait on bottom + 1 after
  // a line that filled its row, and the region scrolls before it is written.
  const int bottom = out.rows() - 2;
  // With 25 rows, bottom is 23: rows 0 to 23 scroll and row 24 is never written by the teletype.
  const int width = out.columns();
  while (!text.empty()) {
    if (out.cursorRow() > bottom) {
      out.scrollUp(0, 0, width - 1, bottom, 1, out.attribute());
      out.setCursor(out.cursorColumn(), bottom);
    }
    // At most the rest of the row per call, so a wrap never lands below bottom without the check
    // above running first; e.g. at column 70 of 80, 10 characters go, then the loop checks again.
    // The floor of 1 keeps the loop advancing.
    std::size_t room = static_cast<std::size_t>(std::max(1, width - out.cursorColumn()));
    std::size_t n = std::min(room, text.size());
    out.writeTeletype(text.substr(0, n));
    text.remove_prefix(n);
  }
}

void ScreenSink::lineFeed() {
  Screen& out = target();
  if (!statusLine_) {
    out.writeTeletype("\r\n");
    return;
  }
  const int bottom = out.rows() - 2;
  out.carriageReturn();
  // Each pass scrolls the region and pulls the cursor up one row until it is back inside it.
  while (out.cursorRow() > bottom) {
    out.scrollUp(0, 0, out.columns() - 1, bottom, 1, out.attribute());
    out.setCursor(0, out.cursorRow() - 1);
  }
  // On the region's last row the contents scroll and the cursor stays put; above it, the cursor
  // moves down.
  if (out.cursorRow() == bottom) {
    out.scrollUp(0, 0, out.columns() - 1, bottom, 1, out.attribute());
  } else {
    out.setCursor(0, out.cursorRow() + 1);
  }
}

void ScreenSink::endOfLine() {
  std::string_view line(line_);
  bool shown = true;
  if (line.starts_with(kAreaLine)) {
    area_ = line.substr(kAreaLine.size());
    // A new area clears the old directory, so the status shows only the area until a directory
    // line arrives.
    directory_.clear();
  } else if (line.starts_with(kDirectoryLine)) {
    directory_ = line.substr(kDirectoryLine.size());
    ++listings_;
  } else if (line.starts_with(kRecordLine)) {
    ++records_;
    shown = false;
  } else if (line != kAbortedLine) {
    shown = false;
  }
  line_.clear();
  if (!shown)
    return;
  if (statusLine_) {
    std::string status = " Indexing Area: " + area_;
    if (!directory_.empty())
      status += "  Directory: " + directory_;
    showStatus(status);
  }
  refreshNow();
}

void ScreenSink::showStatus(std::string_view text) {
  if (!statusLine_)
    return;
  Screen& out = target();
  const int width = out.columns();
  // A whole row is built, the text cut at the width and blanks after it, so an earlier, longer
  // status never shows through.
  std::vector<std::uint8_t> cells(static_cast<std::size_t>(width) * 2);
  for (int x = 0; x < width; ++x) {
    std::size_t at = static_cast<std::size_t>(x);
    cells[2 * at] = at < text.size() ? static_cast<std::uint8_t>(text[at]) : ' ';
    cells[2 * at + 1] = kStatusAttribute;
  }
  const int last = out.rows() - 1;
  out.writeCells(0, last, width - 1, last, cells.data());
  dirty_ = true;
}

void ScreenSink::flush() {
  if (!dirty_)
    return;
  auto now = std::chrono::steady_clock::now();
  // Within a frame of the last refresh, dirty_ stays set and a later flush shows the text.
  if (now - lastRefresh_ < kFrame)
    return;
  refreshNow();
}

void ScreenSink::finish() {
  refreshNow();
}

void ScreenSink::refreshNow() {
  lastRefresh_ = std::chrono::steady_clock::now();
  dirty_ = false;
  target().refresh();
}
