#include "kstio/screen_sink.h"

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds kFrame(33);

// Where the drawing of a piece of text may start: the lines that would scroll
// off the screen before it is shown are left out. When the piece holds at
// least rows line ends and, after them, rows - 1 more (and no bell), the
// screen afterwards is the same as after rows line ends and the rest: the
// first put the cursor at the start of an empty bottom row, the others scroll
// every earlier row off. 0 when nothing can be left out.
std::size_t drawingStart(std::string_view text) {
  const std::size_t rows = kScreenRows;
  std::size_t start = text.size();
  for (std::size_t lineEnds = 0; lineEnds < rows; ++lineEnds) {
    start = start == 0 ? std::string_view::npos : text.rfind('\n', start - 1);
    if (start == std::string_view::npos)
      return 0;
  }
  ++start;  // after the line end: the last rows - 1 line ends and what follows stay
  std::string_view skipped = text.substr(0, start);
  if (skipped.find('\a') != std::string_view::npos ||
      static_cast<std::size_t>(std::count(skipped.begin(), skipped.end(), '\n')) < rows)
    return 0;
  return start;
}

}  // namespace

ScreenSink::ScreenSink(Screen* target) : target_(target) {}

void ScreenSink::write(std::string_view text) {
  Screen& out = target();
  if (std::size_t start = drawingStart(text); start > 0) {
    for (int row = 0; row < kScreenRows; ++row)
      out.writeTeletype("\r\n");
    text.remove_prefix(start);
  }
  while (!text.empty()) {
    std::size_t lineEnd = text.find('\n');
    if (lineEnd == std::string_view::npos) {
      out.writeTeletype(text);
      break;
    }
    out.writeTeletype(text.substr(0, lineEnd));
    out.writeTeletype("\r\n");
    text.remove_prefix(lineEnd + 1);
  }
  dirty_ = true;
}

void ScreenSink::flush() {
  if (!dirty_)
    return;
  auto now = std::chrono::steady_clock::now();
  if (now - lastRefresh_ < kFrame)
    return;
  lastRefresh_ = now;
  dirty_ = false;
  target().refresh();
}

void ScreenSink::finish() {
  lastRefresh_ = std::chrono::steady_clock::now();
  dirty_ = false;
  target().refresh();
}
