// tmux_session: runs a program in a real terminal under tmux (80 x 25,
// xterm-256color unless told otherwise), types keys into it and reads the
// screen back, for end-to-end tests of the interactive screens. Each session
// has its own server socket and is killed when the object goes away.
#pragma once

#include <string>

class TmuxSession {
 public:
  // Starts `command` (a shell command line) in `directory`. When it ends,
  // "EXIT=<status>" is shown and the pane stays open.
  TmuxSession(const std::string& directory, const std::string& command, int columns = 80,
              int rows = 25, const std::string& term = "xterm-256color");
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  static bool available();  // tmux is installed

  // tmux send-keys arguments, e.g. "Escape", "Enter", "Down", "-l text".
  void send(const std::string& keys);
  std::string screen();    // the visible pane, one line per row
  std::string row(int y);  // one row of it
  // The pane with its colours and attributes as escape sequences.
  std::string screenWithEscapes();
  void resize(int columns, int rows);
  // Waits up to `seconds` until the pane shows `text`; false on time-out.
  bool waitFor(const std::string& text, double seconds = 10);
  // Waits until the pane no longer shows `text`.
  bool waitForGone(const std::string& text, double seconds = 10);

 private:
  std::string tmux(const std::string& arguments);
  std::string socket_;
};
