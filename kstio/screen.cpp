/*
 * Saves and restores whole screen images through the Screen's own cell calls. KeyHint sets a key
 * hint and puts back the previous one when destroyed. screen() returns the installed Screen, or
 * else a MemoryScreen made on first use.
 */
#include "kstio/screen.h"

#include <algorithm>

#include "kstio/memory_screen.h"

void Screen::saveScreen(ScreenImage& image) {
  saveState(image.state);
  image.columns = columns();
  image.rows = rows();
  image.desktop = showsDesktop();
  // Two bytes per cell, character then attribute, as readCells writes them.
  image.cells.resize(static_cast<std::size_t>(image.columns * image.rows * 2));
  readCells(0, 0, image.columns - 1, image.rows - 1, image.cells.data());
}

void Screen::restoreScreen(const ScreenImage& image) {
  if (image.columns == columns() && image.rows == rows()) {
    writeCells(0, 0, image.columns - 1, image.rows - 1, image.cells.data());
    setShowsDesktop(image.desktop);
  } else {
    // When the size has changed, the desktop is redrawn. The saved rows are then copied, clipped
    // to the smaller size, except the last row, so the new status line stays.
    drawDesktop(nullptr);
    const int width = std::min(image.columns, columns());
    const int height = std::min(image.rows, rows()) - 1;
    for (int y = 0; y < height; ++y) {
      writeCells(0, y, width - 1, y, &image.cells[static_cast<std::size_t>(y * image.columns * 2)]);
    }
  }
  restoreState(image.state);
}

KeyHint::KeyHint(std::string_view hint) : previous_(screen().keyHint()) {
  screen().setKeyHint(hint);
}

// Hints nest: each KeyHint puts back the hint that was there when it was made.
KeyHint::~KeyHint() {
  screen().setKeyHint(previous_);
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
