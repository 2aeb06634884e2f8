#include "shell/main_menu.h"

#include <functional>

#include "kstbase/console_log.h"
#include "kstio/curses_keyboard.h"
#include "kstio/keyboard.h"
#include "kstio/menu.h"
#include "kstio/screen_sink.h"
#include "kstio/terminal_screen.h"
#include "shell/application.h"
#include "shell/area_actions.h"
#include "shell/config_screen.h"

namespace {

TerminalScreen* g_terminal = nullptr;  // not owned; set while the menu runs

// A main-menu entry whose run calls one action.
class ActionItem : public MenuItem {
 public:
  ActionItem(std::string label, std::function<void()> action)
      : MenuItem(std::move(label)), action_(std::move(action)) {}
  int run() override {
    action_();
    return 0;
  }

 private:
  std::function<void()> action_;
};

// The terminal, the keyboard and the progress stream of the interactive mode,
// put back to the command-line ones on every way out.
class InteractiveSession {
 public:
  InteractiveSession() : keys_(terminal_), sink_(&terminal_) {
    g_terminal = &terminal_;
    setScreen(&terminal_);
    setKeyboard(&keys_);
    consoleLog().setSink(&sink_, true);
  }
  ~InteractiveSession() {
    consoleLog().setSink(nullptr, false);
    setKeyboard(nullptr);
    setScreen(nullptr);
    g_terminal = nullptr;
  }
  TerminalScreen& terminal() { return terminal_; }

 private:
  TerminalScreen terminal_;
  TerminalKeyboard keys_;
  ScreenSink sink_;
};

}  // namespace

void runMainMenu(Application& application) {
  InteractiveSession session;
  session.terminal().drawDesktop(application.title().c_str());
  ActionItem edit("Edit Configuration", [&] { editConfiguration(application); });
  ActionItem pick("Index Area", [&] { pickAndIndexArea(application.hostPaths()); });
  ActionItem all("Indexes All Areas", [&] { indexAllAreas(application.hostPaths()); });
  Menu menu(20, 8, 40, 14, 1);
  menu.setTitle("ZAR Search Main Menu");
  menu.addItem(edit);
  menu.addItem(pick);
  menu.addItem(all);
  menu.run();
}

void leaveMainMenuScreen() {
  if (g_terminal != nullptr)
    g_terminal->close();
}
