/*
 * Keeps the whole Screen as a vector of character/attribute cells, row by row, with a cursor, a
 * current attribute and a desktop flag. Drawing calls write cells at the cursor or in rectangles
 * checked by validRectangle, and teletype output wraps and scrolls. drawDesktop fills the buffer
 * through writeCells and sets the desktop flag; clearing the full screen resets it, and resize
 * relies on it. The key hint and insert marker never enter the buffer: shownCell lays them over
 * the status line's blank tail when it is read.
 */
#include "kstio/memory_screen.h"

#include <algorithm>

const char kDesktopNotice[] = "  | Keyword file search for the BBS";

namespace {

constexpr std::size_t kTitleLimit = 28;
constexpr char kInsertMarker[] = "INS";

}  // namespace

MemoryScreen::MemoryScreen() : cells_(kScreenCells) {}

void MemoryScreen::resize(int columns, int rows) {
  // A call with an unchanged size changes nothing, not even the cursor clamp.
  if (columns == columns_ && rows == rows_)
    return;
  std::vector<Cell> old = std::move(cells_);
  const int oldColumns = columns_, oldRows = rows_;
  columns_ = columns;
  rows_ = rows;
  // Rows of the old screen that move (the status line stays the last row).
  int keptRows = std::min(oldRows, rows);
  // Example without the desktop: the cursor is on row 24 and the screen goes from 25 to 20 rows.
  // Then shift is 24 - 19 = 5, and keptRows is min(25 - 5, 20) = 20. New row y gets old row y + 5,
  // and the cursor ends on row 19.
  int shift = 0;
  if (desktop_) {
    // drawDesktop reads columns_ and rows_, which are already the new ones, so the status line
    // lands on the new last row with the status text kept from before. The minus one below keeps
    // the old status row from being copied over the desktop.
    cells_.assign(static_cast<std::size_t>(columns * rows), Cell{});
    drawDesktop(nullptr);
    keptRows = std::min(oldRows, rows) - 1;
  } else {
    cells_.assign(static_cast<std::size_t>(columns * rows), Cell{' ', attribute_});
    shift = std::max(0, row_ - (rows - 1));
    keptRows = std::min(oldRows - shift, rows);
  }
  // Each old row is clipped to the narrower width; a wider screen keeps the new fill to the right.
  const int width = std::min(oldColumns, columns);
  for (int y = 0; y < keptRows; ++y) {
    const Cell* from = &old[static_cast<std::size_t>((y + shift) * oldColumns)];
    std::copy(from, from + width, at(0, y));
  }
  row_ = static_cast<std::uint16_t>(std::min(row_ - shift, rows - 1));
  column_ = static_cast<std::uint16_t>(std::min<int>(column_, columns - 1));
}

MemoryScreen::~MemoryScreen() {
  shape_ = cursor::kNormal;
}

void MemoryScreen::setForeground(int colour) {
  // Bits 0-3 and bit 7 come from the colour, and bits 4-6 (the background) are kept. Example:
  // attribute 0x17 with colour 14 gives 0x1E.
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | (colour & 0x8F));
}

void MemoryScreen::setBackground(int colour) {
  // Only bits 4-6 of the background survive, so colour 9 gives background 1. Example: 0x1E with
  // colour 4 gives 0x4E.
  attribute_ = static_cast<std::uint8_t>(((colour * 16) & 0x70) | (attribute_ & 0x8F));
}

void MemoryScreen::saveState(ScreenState& state) {
  state.attribute = attribute_;
  state.cursorShape = cursorShape();
  state.cursorRow = cursorRow();
  state.cursorColumn = cursorColumn();
}

void MemoryScreen::restoreState(const ScreenState& state) {
  attribute_ = state.attribute;
  setCursorShape(state.cursorShape);
  setCursor(state.cursorColumn, state.cursorRow);
}

void MemoryScreen::clearRegion(int left, int top, int right, int bottom) {
  if (!validRectangle(left, top, right, bottom))
    return;
  // Clearing the full screen ends the desktop, so a later resize fills new cells with blanks
  // instead of redrawing the desktop.
  if (left == 0 && top == 0 && right == columns_ - 1 && bottom == rows_ - 1)
    desktop_ = false;
  for (int y = top; y <= bottom; ++y) {
    std::fill(at(left, y), at(right, y) + 1, Cell{' ', attribute_});
  }
  setCursor(left, top);
}

void MemoryScreen::drawDesktop(const char* title) {
  // A null title reuses the last status text. A given title becomes a blank plus the title, cut to
  // 28 characters, with the notice appended.
  if (title != nullptr) {
    status_ = std::string(" ") + title;
    if (status_.size() > kTitleLimit)
      status_.resize(kTitleLimit);
    status_ += kDesktopNotice;
  }
  std::string line = status_;
  // The status line is padded with blanks, or cut, to the screen width.
  line.resize(static_cast<std::size_t>(columns_), ' ');
  const std::size_t cells = cells_.size();
  const std::size_t statusStart = cells - static_cast<std::size_t>(columns_);
  // The image is character/attribute pairs: light-shade glyphs in the desktop colours, and the
  // status line in the last row. It goes in through writeCells, just as a saved image would.
  std::vector<std::uint8_t> image(cells * 2);
  for (std::size_t i = 0; i < cells; ++i) {
    bool status = i >= statusStart;
    image[2 * i] = status ? static_cast<std::uint8_t>(line[i - statusStart]) : glyph::kLightShade;
    image[2 * i + 1] = status ? kStatusAttribute : kDesktopAttribute;
  }
  writeCells(0, 0, columns_ - 1, rows_ - 1, image.data());
  desktop_ = true;
}

std::pair<std::string, int> MemoryScreen::overlay() const {
  std::string text = hint_;
  if (insertMarker_)
    text += text.empty() ? kInsertMarker : std::string("  ") + kInsertMarker;
  // One blank at the right edge, and at least one between the status text and the overlay.
  const int start = columns_ - 1 - static_cast<int>(text.size());
  if (text.empty() || start < 1)
    return {};
  const int y = rows_ - 1;
  for (int x = start - 1; x < columns_; ++x) {
    const Cell& c = cell(x, y);
    if (c.character != ' ' || c.attribute != kStatusAttribute)
      return {};
  }
  return {text, start};
}

MemoryScreen::Cell MemoryScreen::shownCell(int x, int y) const {
  Cell c = cell(x, y);
  // The overlay is applied only here, when a cell is read; the buffer never holds it.
  if (y == rows_ - 1 && (!hint_.empty() || insertMarker_)) {
    auto [text, start] = overlay();
    if (!text.empty() && x >= start && x < start + static_cast<int>(text.size()))
      c.character = static_cast<std::uint8_t>(text[static_cast<std::size_t>(x - start)]);
  }
  return c;
}

std::string MemoryScreen::shownRow(int y) const {
  std::string text(static_cast<std::size_t>(columns_), ' ');
  for (int x = 0; x < columns_; ++x)
    text[static_cast<std::size_t>(x)] = static_cast<char>(shownCell(x, y).character);
  return text;
}

void MemoryScreen::newLines(int count) {
  carriageReturn();
  lineFeed(count);
}

void MemoryScreen::carriageReturn() {
  column_ = 0;
}

void MemoryScreen::lineFeed(int count) {
  for (int i = 0; i < count; ++i) {
    // On the last row the whole screen scrolls up one line, filled with blanks in the current
    // attribute, and the cursor row stays.
    if (row_ >= rows_ - 1) {
      scrollUp(0, 0, columns_ - 1, rows_ - 1, 1, attribute_);
    } else {
      ++row_;
    }
  }
}

void MemoryScreen::writeText(const char* text, std::size_t count) {
  if (column_ < columns_ && row_ < rows_) {
    // The text runs past the row's end into the following rows and is cut at the end of the
    // buffer, without scrolling. Example: 80 columns, column 78 and 5 characters fill columns 78
    // and 79 and then 0 to 2 of the next row. The column becomes 83 % 80 = 3 while the row stays
    // the same.
    std::size_t start = index(column_, row_);
    std::size_t fit = std::min(count, cells_.size() - start);
    for (std::size_t i = 0; i < fit; ++i) {
      cells_[start + i] = Cell{static_cast<std::uint8_t>(text[i]), attribute_};
    }
  }
  column_ = static_cast<std::uint16_t>((column_ + count) % static_cast<std::size_t>(columns_));
}

void MemoryScreen::writeTeletype(std::string_view text) {
  for (char c : text)
    teletypeCharacter(static_cast<std::uint8_t>(c));
}

void MemoryScreen::teletypeCharacter(std::uint8_t c) {
  // setCursor stores any value, so the cursor is clamped before it is used as an index.
  row_ = static_cast<std::uint16_t>(std::min<int>(row_, rows_ - 1));
  column_ = static_cast<std::uint16_t>(std::min<int>(column_, columns_ - 1));
  switch (c) {
    case 7:
      ringBell();
      return;
    // Backspace moves left without erasing and stops at column 0. A line feed keeps the column.
    case 8:
      if (column_ > 0)
        --column_;
      return;
    case 10:
      lineFeed(1);
      return;
    case 13:
      column_ = 0;
      return;
    default:
      // Only the character changes; the cell keeps its attribute. Writing in the last column wraps
      // to column 0 of the next line and scrolls at the bottom.
      at(column_, row_)->character = c;
      if (++column_ == columns_) {
        column_ = 0;
        lineFeed(1);
      }
  }
}

void MemoryScreen::setCursor(int column, int row) {
  column_ = static_cast<std::uint16_t>(column);
  row_ = static_cast<std::uint16_t>(row);
}

std::uint16_t MemoryScreen::cursorShape() const {
  // Any shape with the hidden bit reads back as hidden. Only an exact block reads as block, and
  // every other shape reads as normal.
  if (shape_ & cursor::kHidden)
    return cursor::kHidden;
  if (shape_ == cursor::kBlock)
    return cursor::kBlock;
  return cursor::kNormal;
}

bool MemoryScreen::writeChars(int left, int top, int right, int bottom, const std::uint8_t* chars) {
  if (!validRectangle(left, top, right, bottom))
    return false;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x)
      *at(x, y) = Cell{*chars++, attribute_};
  }
  return true;
}

bool MemoryScreen::readCells(int left, int top, int right, int bottom, std::uint8_t* buffer) {
  if (!validRectangle(left, top, right, bottom))
    return false;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      *buffer++ = at(x, y)->character;
      *buffer++ = at(x, y)->attribute;
    }
  }
  return true;
}

bool MemoryScreen::writeCells(int left, int top, int right, int bottom,
                              const std::uint8_t* buffer) {
  if (!validRectangle(left, top, right, bottom))
    return false;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      *at(x, y) = Cell{buffer[0], buffer[1]};
      buffer += 2;
    }
  }
  return true;
}

void MemoryScreen::scrollUp(int left, int top, int right, int bottom, int lines,
                            std::uint8_t attribute) {
  if (!validRectangle(left, top, right, bottom) || lines <= 0)
    return;
  int height = bottom - top + 1;
  // Example: a region 5 rows high scrolled by 2 moves 3 rows up and blanks the bottom 2. With
  // lines of 5 or more, the whole region is blanked.
  int moved = std::max(0, height - lines);
  for (int y = top; y < top + moved; ++y)
    std::copy(at(left, y + lines), at(right, y + lines) + 1, at(left, y));
  for (int y = top + moved; y <= bottom; ++y) {
    std::fill(at(left, y), at(right, y) + 1, Cell{' ', attribute});
  }
}

// Raw buffer characters, without the hint or marker overlay (see shownRow).
std::string MemoryScreen::row(int y) const {
  std::string text(static_cast<std::size_t>(columns_), ' ');
  for (int x = 0; x < columns_; ++x)
    text[x] = static_cast<char>(cell(x, y).character);
  return text;
}
