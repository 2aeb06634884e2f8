/*
 * Reads keys from a terminal descriptor in raw mode, and decides on first use whether it may read
 * at all. ready() switches a foreground terminal to non-canonical, no-echo mode and registers the
 * saved settings with terminal_guard; restore(), run by the destructor, undoes both. getKey()
 * gathers bytes into pending_ through fill() and passes them to decodeKey, waiting briefly for the
 * rest of a partial sequence. Once end of input is seen, atEnd_ stays set: polls answer kNone and
 * waits answer kEscape.
 */
#include "kstio/termios_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "kstbase/console_log.h"
#include "kstio/key_decoder.h"
#include "kstio/screen.h"
#include "kstio/terminal_guard.h"

namespace {

// How long the rest of an escape sequence may take to arrive.
constexpr int kSequenceWaitMs = 30;

}  // namespace

TerminalPollKeyboard::TerminalPollKeyboard(int fd) : fd_(fd) {}

TerminalPollKeyboard::~TerminalPollKeyboard() {
  restore();
}

bool TerminalPollKeyboard::ready() {
  if (state_ == State::Unused) {
    // Set before the checks, so a failed check leaves the keyboard never reading and ready() does
    // not try again.
    state_ = State::NotATerminal;
    // A background job must not touch the terminal (it would be stopped).
    if (::isatty(fd_) == 1 && ::tcgetpgrp(fd_) == ::getpgrp() && ::tcgetattr(fd_, &saved_) == 0) {
      termios raw = saved_;
      raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
      // VMIN 1 with VTIME 0: a read returns as soon as one byte is there.
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      // Armed before the switch, so the old settings are registered once raw mode is on; if the
      // switch fails, the slot is released.
      guardSlot_ = terminal_guard::arm(fd_, saved_, "");
      if (::tcsetattr(fd_, TCSANOW, &raw) == 0) {
        state_ = State::Reading;
      } else {
        terminal_guard::disarm(guardSlot_);
        guardSlot_ = -1;
      }
    }
  }
  return state_ == State::Reading;
}

void TerminalPollKeyboard::restore() {
  if (state_ != State::Reading)
    return;
  ::tcsetattr(fd_, TCSANOW, &saved_);
  terminal_guard::disarm(guardSlot_);
  guardSlot_ = -1;
  state_ = State::Unused;
}

bool TerminalPollKeyboard::fill(int timeoutMs) {
  pollfd request{fd_, POLLIN, 0};
  int ready = ::poll(&request, 1, timeoutMs);
  // An interrupted poll or a timeout (0) is not end of input; any other poll error is.
  if (ready < 0 && errno == EINTR)
    return true;
  if (ready <= 0)
    return ready == 0;
  char bytes[64];
  ssize_t got = ::read(fd_, bytes, sizeof bytes);
  // An interrupted read or one with nothing to take is not the end; a read of 0 bytes is.
  if (got < 0)
    return errno == EINTR || errno == EAGAIN;
  if (got == 0)
    return false;
  pending_.append(bytes, static_cast<std::size_t>(got));
  return true;
}

int TerminalPollKeyboard::getKey(bool poll) {
  // A wait on a keyboard that cannot read answers kEscape once and sets atEnd_, so waiting callers
  // stop.
  if (atEnd_ || !ready()) {
    if (poll)
      return key::kNone;
    atEnd_ = true;
    return key::kEscape;
  }
  if (!poll) {
    consoleLog().flush();  // what is buffered is shown before the wait
    screen().refresh();
  }
  for (;;) {
    // A poll fills with timeout 0 and never blocks; a wait uses -1 and blocks until input.
    if (pending_.empty() && !fill(poll ? 0 : -1))
      atEnd_ = true;
    if (pending_.empty()) {
      if (poll && !atEnd_)
        return key::kNone;
      if (atEnd_)
        return poll ? key::kNone : key::kEscape;
      continue;
    }
    int code = key::kNone;
    std::size_t used = decodeKey(pending_, false, code);
    // 0 used bytes means only the start of a sequence is buffered; if no more bytes come within 30
    // ms, it is decoded again with true as the second argument.
    if (used == 0) {
      // The start of a longer sequence: give the rest a moment to arrive.
      std::size_t before = pending_.size();
      if (!fill(kSequenceWaitMs))
        atEnd_ = true;
      if (pending_.size() == before)
        used = decodeKey(pending_, true, code);
      else
        continue;
    }
    pending_.erase(0, used);
    // Bytes that decode to kNone are dropped and decoding goes on; a poll stops once the buffer is
    // empty.
    if (code != key::kNone)
      return code;
    if (poll && pending_.empty())
      return key::kNone;
  }
}
