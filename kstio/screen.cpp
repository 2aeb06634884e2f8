#include "kstio/screen.h"

#include "kstio/memory_screen.h"

void Screen::saveScreen(ScreenImage& image) {
  saveState(image.state);
  readCells(0, 0, kScreenColumns - 1, kScreenRows - 1, image.cells.data());
}

void Screen::restoreScreen(const ScreenImage& image) {
  writeCells(0, 0, kScreenColumns - 1, kScreenRows - 1, image.cells.data());
  restoreState(image.state);
}

namespace {

Screen* installed = nullptr;  // not owned

}  // namespace

Screen& screen() {
  static MemoryScreen memory;
  return installed != nullptr ? *installed : memory;
}

void setScreen(Screen* screen) {
  installed = screen;
}
