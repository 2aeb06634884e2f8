// memory_screen: the Screen as an 80 x 25 cell buffer in memory.
//
// Every Screen operation works on this buffer; nothing is shown anywhere.
// Tests and the command-line modes draw here; TerminalScreen keeps its cells
// in the same buffer and shows them on the terminal when refreshed. The test
// accessors (row, cell, bells) read the buffer back.
#pragma once

#include <string>

#include "kstio/screen.h"

class MemoryScreen : public Screen {
 public:
  struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 7;
  };

  // Blank cells (light grey on black), attribute 15, cursor at (0, 0), normal shape.
  MemoryScreen();
  ~MemoryScreen() override;

  void setForeground(int colour) override;
  void setBackground(int colour) override;
  void saveState(ScreenState& state) override;
  void restoreState(const ScreenState& state) override;
  void clearRegion(int left, int top, int right, int bottom) override;
  void drawDesktop(const char* title) override;
  void newLines(int count) override;
  void carriageReturn() override;
  void lineFeed(int count) override;
  void writeText(const char* text, std::size_t count) override;
  void writeTeletype(std::string_view text) override;
  void setCursor(int column, int row) override;
  std::uint16_t cursorColumn() const override { return column_; }
  std::uint16_t cursorRow() const override { return row_; }
  void setCursorShape(std::uint16_t shape) override { shape_ = shape; }
  std::uint16_t cursorShape() const override;
  bool writeChars(int left, int top, int right, int bottom, const std::uint8_t* chars) override;
  bool readCells(int left, int top, int right, int bottom, std::uint8_t* buffer) override;
  bool writeCells(int left, int top, int right, int bottom, const std::uint8_t* buffer) override;
  void scrollUp(int left, int top, int right, int bottom, int lines,
                std::uint8_t attribute) override;
  std::uint8_t attribute() const override { return attribute_; }
  void setAttribute(std::uint8_t attribute) override { attribute_ = attribute; }

  // The status text of the desktop (see drawDesktop).
  const std::string& statusText() const { return status_; }

  // For tests: the characters of one row (80 bytes), one cell, the bells rung.
  std::string row(int y) const;
  const Cell& cell(int x, int y) const { return cells_[y * kScreenColumns + x]; }
  int bells() const { return bells_; }

 protected:
  // Teletype BEL; the terminal screen beeps.
  virtual void ringBell() { ++bells_; }

  const std::array<Cell, kScreenCells>& cells() const { return cells_; }

 private:
  // One teletype character at the cursor.
  void teletypeCharacter(std::uint8_t c);
  Cell* at(int x, int y) { return &cells_[y * kScreenColumns + x]; }

  std::array<Cell, kScreenCells> cells_;
  std::uint8_t attribute_ = 15;
  std::uint16_t column_ = 0;
  std::uint16_t row_ = 0;
  std::uint16_t shape_ = cursor::kNormal;
  std::string status_;
  int bells_ = 0;
};

// The notice after the title on the desktop's status line (at most 52 characters).
extern const char kDesktopNotice[];
