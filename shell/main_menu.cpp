#include "shell/main_menu.h"

#include "kstbase/system_error.h"

// The interactive screens are being built; until then the menu reports that.
void runMainMenu(Application&) {
  throw SystemError("The menu is not available yet.");
}

void leaveMainMenuScreen() {}
