#include "kstio/screen_sink.h"

namespace {

constexpr std::chrono::milliseconds kFrame(33);

}  // namespace

ScreenSink::ScreenSink(Screen* target) : target_(target) {}

void ScreenSink::write(std::string_view text) {
  Screen& out = target();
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
