// menu_demo: a small interactive program for the terminal tests. It shows a
// menu on the terminal screen; each item draws something the test can see.
#include <cstdio>
#include <string>

#include "kstio/keyboard.h"
#include "kstio/menu.h"
#include "kstio/terminal_keyboard.h"
#include "kstio/terminal_screen.h"

namespace {

std::string ranItems;

class ShowItem : public MenuItem {
 public:
  ShowItem(std::string label, char tag) : MenuItem(std::move(label)), tag_(tag) {}
  int run() override {
    ranItems += tag_;
    Screen& out = screen();
    out.setForeground(15);
    out.setBackground(0);
    out.clearRegion(0, 0, 79, 24);
    out.writeString(std::string("Item ") + tag_ + " ran; press a key");
    int code = waitKey();
    out.setCursor(0, 1);
    out.writeString("key " + std::to_string(code));
    waitKey();
    return 0;
  }

 private:
  char tag_;
};

}  // namespace

int main() {
  std::printf("menu demo starting\n");
  std::fflush(stdout);
  {
    TerminalScreen terminal;
    TerminalKeyboard keys(terminal);
    setScreen(&terminal);
    setKeyboard(&keys);
    terminal.drawDesktop("Demo v1.000");
    ShowItem first("First item", 'A'), second("Second item", 'B'), third("Third item", 'C');
    Menu menu(20, 8, 40, 14, 1);
    menu.setTitle("Demo Main Menu");
    menu.addItem(first);
    menu.addItem(second);
    menu.addItem(third);
    menu.run();
    setKeyboard(nullptr);
    setScreen(nullptr);
  }
  std::printf("menu demo ran: %s\n", ranItems.c_str());
  return 0;
}
