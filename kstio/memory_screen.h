// memory_screen: the Screen as a cell buffer in memory, 80 x 25 unless resized.
//
// Every Screen operation works on this buffer; nothing is shown anywhere.
// Tests and the command-line modes draw here; TerminalScreen keeps its cells
// in the same buffer, sized to the terminal, and shows them on the terminal
// when refreshed. The test accessors (row, cell, shownRow, bells) read the
// buffer back.
#pragma once

#include <string>
#include <utility>
#include <vector>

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
  int columns() const override { return columns_; }
  int rows() const override { return rows_; }
  bool showsDesktop() const override { return desktop_; }
  void setShowsDesktop(bool desktop) override { desktop_ = desktop; }
  void setKeyHint(std::string_view hint) override { hint_ = hint; }
  const std::string& keyHint() const override { return hint_; }
  void setInsertMarker(bool on) override { insertMarker_ = on; }

  // A new size (the terminal's). The cells keep their places; on the desktop
  // the new cells show the desktop and the status line moves to the new last
  // row; otherwise they are blanks in the current attribute, and the rows
  // scroll up when the cursor's row would be cut off.
  void resize(int columns, int rows);

  // The status text of the desktop (see drawDesktop).
  const std::string& statusText() const { return status_; }

  // For tests: the characters of one row, one cell, the bells rung.
  std::string row(int y) const;
  const Cell& cell(int x, int y) const { return cells_[index(x, y)]; }
  int bells() const { return bells_; }
  // A cell as the terminal shows it: the key hint and the insert marker laid
  // over the status line's blank tail.
  Cell shownCell(int x, int y) const;
  std::string shownRow(int y) const;

 protected:
  // Teletype BEL; the terminal screen beeps.
  virtual void ringBell() { ++bells_; }

  const std::vector<Cell>& cells() const { return cells_; }

 private:
  // One teletype character at the cursor.
  void teletypeCharacter(std::uint8_t c);
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y * columns_ + x); }
  Cell* at(int x, int y) { return &cells_[index(x, y)]; }
  // The text laid over the status line and the column where it starts; empty
  // when there is none or it does not fit the status line's blank tail.
  std::pair<std::string, int> overlay() const;

  int columns_ = kScreenColumns;
  int rows_ = kScreenRows;
  std::vector<Cell> cells_;
  bool desktop_ = false;
  std::string hint_;
  bool insertMarker_ = false;
  std::uint8_t attribute_ = 15;
  std::uint16_t column_ = 0;
  std::uint16_t row_ = 0;
  std::uint16_t shape_ = cursor::kNormal;
  std::string status_;
  int bells_ = 0;
};

// The notice after the title on the desktop's status line (at most 52 characters).
extern const char kDesktopNotice[];
// The desktop's colours: light blue on light grey, the status line red on light grey.
constexpr std::uint8_t kDesktopAttribute = 0x79;
constexpr std::uint8_t kStatusAttribute = 0x74;
