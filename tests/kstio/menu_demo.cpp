// menu_demo: a small interactive program for the terminal tests, run under
// tmux. It shows a menu on the terminal screen whose items use the widgets:
//
//   1. Edit text    a framed window with a text field; shows "Value: <text>"
//   2. Pick entry   a pick list of fifteen names; shows "Picked: <number>"
//   3. Ask          a yes/no question; shows "Answer: <key>"
//   4. Terminate    ends the program by SIGTERM while the menu is up
//
// After the menu it prints "menu demo ran: <items>" on the normal screen.
// With --poll it uses the command-line keyboard instead: it polls, prints
// "key <code>" for each key, and stops at Escape.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "kstio/curses_keyboard.h"
#include "kstio/key_prompt.h"
#include "kstio/keyboard.h"
#include "kstio/menu.h"
#include "kstio/picklist.h"
#include "kstio/terminal_screen.h"
#include "kstio/termios_keyboard.h"
#include "kstio/text_window.h"

namespace {

std::string ranItems;

// Shows `text` in a small box until a key is pressed.
void showResult(const std::string& text) {
  FramedTextWindow box(30, 20, 60, 20);
  box.setColours(15, 2);
  box.show();
  box.clear();
  box.write(text);
  waitKey();
  box.hide();
}

class EditItem : public MenuItem {
 public:
  EditItem() : MenuItem("Edit text") {}
  int run() override {
    ranItems += 'E';
    FramedTextWindow window(10, 3, 69, 5);
    window.setColours(15, 3);
    window.setTitle("Edit");
    window.show();
    window.clear();
    window.write(" Text:");
    screen().setForeground(4);
    screen().setBackground(7);
    screen().setCursor(18, 4);
    TextField field(value_, 20);
    field.run(keyboard());
    window.hide();
    showResult("Value: [" + value_ + "]");
    return 0;
  }

 private:
  std::string value_ = "hello world";
};

class NameSource : public PickSource {
 public:
  const std::string& entryText(std::int32_t number) override {
    static const std::string names[] = {"Alpha",   "Bravo", "Charlie", "Delta",    "Echo",
                                        "Foxtrot", "Golf",  "Hotel",   "India",    "Juliet",
                                        "Kilo",    "Lima",  "Mike",    "November", "Oscar"};
    return names[number - 1];
  }
};

class PickItem : public MenuItem {
 public:
  PickItem() : MenuItem("Pick entry"), list_(2, 2, 12, 5, std::make_unique<NameSource>()) {}
  int run() override {
    ranItems += 'P';
    int picked = list_.run(1, 15, 0);
    showResult("Picked: " + std::to_string(picked));
    return 0;
  }

 private:
  PickList list_;
};

class AskItem : public MenuItem {
 public:
  AskItem() : MenuItem("Ask") {}
  int run() override {
    ranItems += 'A';
    FramedTextWindow window(25, 7, 53, 10);
    window.setColours(15, 4);
    window.show();
    window.clear();
    window.newLine();
    window.write(" Continue (Y/N)? ");
    int answer = window.readKey(std::make_unique<KeyPrompt>("YNyn"));
    window.hide();
    showResult("Answer: " + std::string(1, static_cast<char>(answer)));
    return 0;
  }
};

class TerminateItem : public MenuItem {
 public:
  TerminateItem() : MenuItem("Terminate") {}
  int run() override {
    screen().refresh();
    ::raise(SIGTERM);
    return 0;
  }
};

int runMenu() {
  {
    TerminalScreen terminal;
    TerminalKeyboard keys(terminal);
    setScreen(&terminal);
    setKeyboard(&keys);
    terminal.drawDesktop("Demo v1.000");
    EditItem edit;
    PickItem pick;
    AskItem ask;
    TerminateItem terminate;
    Menu menu(20, 8, 40, 14, 1);
    menu.setTitle("Demo Main Menu");
    menu.addItem(edit);
    menu.addItem(pick);
    menu.addItem(ask);
    menu.addItem(terminate);
    menu.run();
    setKeyboard(nullptr);
    setScreen(nullptr);
  }
  std::printf("menu demo ran: %s\n", ranItems.c_str());
  return 0;
}

int runPoll() {
  TerminalPollKeyboard keys;
  std::printf("polling\n");
  std::fflush(stdout);
  for (;;) {
    int code = keys.getKey(true);
    if (code == 0) {
      ::usleep(5000);
      continue;
    }
    std::printf("key %d\n", code);
    std::fflush(stdout);
    if (code == 27)
      break;
  }
  std::printf("poll done\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("menu demo starting\n");
  std::fflush(stdout);
  if (argc > 1 && std::strcmp(argv[1], "--poll") == 0)
    return runPoll();
  return runMenu();
}
