#include "kstio/terminal_guard.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

namespace {

constexpr int kSlots = 4;
constexpr std::size_t kTextLimit = 256;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Filled before `armed` is set, read only by the handler while it is set.
struct Slot {
  volatile std::sig_atomic_t armed = 0;
  int fd = -1;
  termios settings{};
  char text[kTextLimit]{};
  std::size_t textLength = 0;
};

Slot slots[kSlots];

void restoreAll() {
  for (int i = kSlots - 1; i >= 0; --i) {
    Slot& slot = slots[i];
    if (!slot.armed)
      continue;
    if (slot.textLength > 0) {
      ssize_t ignored = ::write(slot.fd, slot.text, slot.textLength);
      (void)ignored;
    }
    ::tcsetattr(slot.fd, TCSANOW, &slot.settings);
  }
}

// Async-signal-safe: write, tcsetattr and raise only. SA_RESETHAND has put the
// default action back, so the raised signal ends the program once we return.
void onSignal(int signal) {
  restoreAll();
  ::raise(signal);
}

void installHandlers() {
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  for (int signal : kSignals) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL)
      continue;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int other : kSignals)
      sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

}  // namespace

namespace terminal_guard {

int arm(int fd, const termios& settings, std::string_view leaveText) {
  installHandlers();
  for (int i = 0; i < kSlots; ++i) {
    Slot& slot = slots[i];
    if (slot.armed)
      continue;
    slot.fd = fd;
    slot.settings = settings;
    slot.textLength = std::min(leaveText.size(), kTextLimit);
    std::copy_n(leaveText.data(), slot.textLength, slot.text);
    slot.armed = 1;
    return i;
  }
  return -1;
}

void disarm(int slot) {
  if (slot >= 0 && slot < kSlots)
    slots[slot].armed = 0;
}

}  // namespace terminal_guard
