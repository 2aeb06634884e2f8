// main_menu: the interactive mode. The desktop with the title line, and the
// menu "ZAR Search Main Menu" with "Edit Configuration", "Index Area" and
// "Indexes All Areas", until Escape.
#pragma once

class Application;

void runMainMenu(Application& application);

// Leaves the terminal screen if the menu started it (the error path calls it
// before it writes a message); does nothing otherwise.
void leaveMainMenuScreen();
