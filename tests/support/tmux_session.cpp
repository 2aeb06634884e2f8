/*
 * Drives tmux through shell commands, each session on its own server socket. The constructor
 * starts a detached session named main running the command. Every other method sends one tmux
 * subcommand to that session and returns its output. Screen reads capture the pane again on each
 * call, and the waits poll that capture every 50 ms until a deadline.
 */
#include "tests/support/tmux_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

namespace {

// Collects everything the command writes to standard output; if popen fails the result is empty.
std::string run(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      output.append(buffer, got);
    ::pclose(pipe);
  }
  return output;
}

// Single-quotes text for the shell, turning each ' into '\'' (close, escaped quote, reopen): it's
// becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

bool TmuxSession::available() {
  return std::system("command -v tmux >/dev/null 2>&1") == 0;
}

TmuxSession::TmuxSession(const std::string& directory, const std::string& command, int columns,
                         int rows, const std::string& term) {
  // The process id plus a per-process counter keep socket names distinct between test processes
  // and between sessions within one.
  static int counter = 0;
  socket_ = "zar-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
  // The trailing echo and sleep keep the pane alive after the command ends, so its last screen and
  // exit status stay readable.
  std::string script = "cd " + quoted(directory) + " && " + command + "; echo EXIT=$?; sleep 600";
  tmux("-u new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
       " -s main " + quoted("TERM=" + term + " bash -c " + quoted(script)));
  tmux("set-option -g window-size manual");
}

TmuxSession::~TmuxSession() {
  tmux("kill-server");
}

std::string TmuxSession::tmux(const std::string& arguments) {
  return run("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
}

void TmuxSession::send(const std::string& keys) {
  tmux("send-keys -t main " + keys);
}

std::string TmuxSession::screen() {
  return tmux("capture-pane -p -t main");
}

std::string TmuxSession::screenWithEscapes() {
  return tmux("capture-pane -p -e -t main");
}

void TmuxSession::resize(int columns, int rows) {
  tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

// Rows count from 0; a row past the captured lines gives an empty string.
std::string TmuxSession::row(int y) {
  std::istringstream lines(screen());
  std::string line;
  for (int i = 0; std::getline(lines, line); ++i) {
    if (i == y)
      return line;
  }
  return "";
}

bool TmuxSession::waitFor(const std::string& text, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (screen().find(text) != std::string::npos)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool TmuxSession::waitForGone(const std::string& text, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (screen().find(text) == std::string::npos)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}
