#include "kstio/memory_screen.h"

#include <algorithm>

const char kDesktopNotice[] = "  | Keyword file search for the BBS";

namespace {

constexpr std::size_t kTitleLimit = 28;
constexpr std::uint8_t kDesktopAttribute = 0x79;  // light blue on light grey
constexpr std::uint8_t kStatusAttribute = 0x74;   // red on light grey

}  // namespace

MemoryScreen::MemoryScreen() = default;

MemoryScreen::~MemoryScreen() {
  shape_ = cursor::kNormal;
}

void MemoryScreen::setForeground(int colour) {
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | (colour & 0x8F));
}

void MemoryScreen::setBackground(int colour) {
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
  for (int y = top; y <= bottom; ++y) {
    std::fill(at(left, y), at(right, y) + 1, Cell{' ', attribute_});
  }
  setCursor(left, top);
}

void MemoryScreen::drawDesktop(const char* title) {
  if (title != nullptr) {
    status_ = std::string(" ") + title;
    if (status_.size() > kTitleLimit)
      status_.resize(kTitleLimit);
    status_ += kDesktopNotice;
  }
  std::string line = status_;
  line.resize(kScreenColumns, ' ');
  std::array<std::uint8_t, kScreenCells * 2> image;
  for (std::size_t i = 0; i < kScreenCells; ++i) {
    bool status = i >= kScreenCells - kScreenColumns;
    image[2 * i] =
        status ? static_cast<std::uint8_t>(line[i % kScreenColumns]) : glyph::kLightShade;
    image[2 * i + 1] = status ? kStatusAttribute : kDesktopAttribute;
  }
  writeCells(0, 0, kScreenColumns - 1, kScreenRows - 1, image.data());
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
    if (row_ >= kScreenRows - 1) {
      scrollUp(0, 0, kScreenColumns - 1, kScreenRows - 1, 1, attribute_);
    } else {
      ++row_;
    }
  }
}

void MemoryScreen::writeText(const char* text, std::size_t count) {
  if (column_ < kScreenColumns && row_ < kScreenRows) {
    std::size_t start = row_ * kScreenColumns + column_;
    std::size_t fit = std::min(count, kScreenCells - start);
    for (std::size_t i = 0; i < fit; ++i) {
      cells_[start + i] = Cell{static_cast<std::uint8_t>(text[i]), attribute_};
    }
  }
  column_ = static_cast<std::uint16_t>((column_ + count) % kScreenColumns);
}

void MemoryScreen::writeTeletype(std::string_view text) {
  for (char c : text)
    teletypeCharacter(static_cast<std::uint8_t>(c));
}

void MemoryScreen::teletypeCharacter(std::uint8_t c) {
  row_ = std::min<std::uint16_t>(row_, kScreenRows - 1);
  column_ = std::min<std::uint16_t>(column_, kScreenColumns - 1);
  switch (c) {
    case 7:
      ringBell();
      return;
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
      at(column_, row_)->character = c;
      if (++column_ == kScreenColumns) {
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
  int moved = std::max(0, height - lines);
  for (int y = top; y < top + moved; ++y)
    std::copy(at(left, y + lines), at(right, y + lines) + 1, at(left, y));
  for (int y = top + moved; y <= bottom; ++y) {
    std::fill(at(left, y), at(right, y) + 1, Cell{' ', attribute});
  }
}

std::string MemoryScreen::row(int y) const {
  std::string text(kScreenColumns, ' ');
  for (int x = 0; x < kScreenColumns; ++x)
    text[x] = static_cast<char>(cell(x, y).character);
  return text;
}
