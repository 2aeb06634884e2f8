// screen: the colour text screen that every interactive widget draws on.
//
// A cell is one character byte of code page 437 and one attribute byte:
//
//   bit  7     6 5 4       3 2 1 0
//      blink  background  foreground      attribute = foreground + 16 x background
//
// Colours are those of the PC text palette (Palette below). The screen is 80
// columns by 25 rows, except on a terminal, where it takes the terminal's size
// (at least 80 x 24, kMinimumColumns x kMinimumRows): the widgets keep their
// places at the top left, the desktop fills the rest and its status line is
// always the last row. Coordinates are column 0..columns()-1 (x) and row
// 0..rows()-1 (y); a rectangle is (left, top, right, bottom), all inclusive,
// and is valid when left <= right < columns() and top <= bottom < rows().
// Rectangle operations on an invalid rectangle do nothing and answer false.
//
// The screen has a current attribute (15, white on black, at start) that every
// write uses, and a cursor with a position and a shape. Widgets that must leave
// no trace bracket their drawing with saveState/restoreState.
//
// Two implementations share this interface: MemoryScreen (tests and the
// command-line modes) and TerminalScreen (the interactive menu; it shows the
// same cell buffer on the terminal at refresh()). All drawing goes through the
// process-wide screen(); only the interactive mode installs the terminal one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The layout size: the screen of the command-line modes and of the tests, and
// the size the windows are placed for.
constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr std::size_t kScreenCells = kScreenColumns * kScreenRows;
// The smallest terminal the windows fit on (the status line then on row 23).
constexpr int kMinimumColumns = 80;
constexpr int kMinimumRows = 24;

// PC text palette.
namespace colour {
constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
              kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11,
              kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;
constexpr std::uint8_t attribute(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground & 0x0F) + 16 * (background & 0x07));
}
}  // namespace colour

// Cursor shape codes (start and end scan line of the hardware cursor).
namespace cursor {
constexpr std::uint16_t kBlock = 7;
constexpr std::uint16_t kNormal = 0x0607;  // underline
constexpr std::uint16_t kHidden = 0x2000;
}  // namespace cursor

// Code page 437 characters the widgets draw with.
namespace glyph {
constexpr unsigned char kLightShade = 176;
constexpr unsigned char kTitleLeft = 181;
constexpr unsigned char kDoubleVertical = 186;
constexpr unsigned char kDoubleTopRight = 187;
constexpr unsigned char kDoubleBottomRight = 188;
constexpr unsigned char kTitleRight = 198;
constexpr unsigned char kDoubleBottomLeft = 200;
constexpr unsigned char kDoubleTopLeft = 201;
constexpr unsigned char kDoubleHorizontal = 205;
}  // namespace glyph

// What saveState keeps: attribute, cursor shape, cursor row, cursor column.
struct ScreenState {
  std::uint8_t attribute = 15;
  std::uint16_t cursorShape = cursor::kNormal;
  std::uint16_t cursorRow = 0;
  std::uint16_t cursorColumn = 0;
};

// The whole screen: its state, its size, whether it showed the desktop, then
// its cells row by row, two bytes each (character, attribute).
struct ScreenImage {
  ScreenState state;
  int columns = kScreenColumns;
  int rows = kScreenRows;
  bool desktop = false;
  std::vector<std::uint8_t> cells = std::vector<std::uint8_t>(kScreenCells * 2);
};

class Screen {
 public:
  // The program always leaves a normal cursor: implementations set it here.
  virtual ~Screen() = default;

  // attribute = (attribute AND 0x70) OR (colour AND 0x8F): foreground and blink
  // from colour, background kept.
  virtual void setForeground(int colour) = 0;
  // attribute = ((colour x 16) AND 0x70) OR (attribute AND 0x8F).
  virtual void setBackground(int colour) = 0;
  virtual void saveState(ScreenState& state) = 0;
  virtual void restoreState(const ScreenState& state) = 0;
  // Blanks in the current attribute; the cursor goes to (left, top).
  virtual void clearRegion(int left, int top, int right, int bottom) = 0;
  // The light-shade desktop with the status line on the last row. A title
  // starts a new status text; nullptr repaints with the previous one.
  virtual void drawDesktop(const char* title) = 0;
  // carriageReturn, then lineFeed(count).
  virtual void newLines(int count) = 0;
  virtual void carriageReturn() = 0;
  // count times: down one row, or scroll the whole screen up at the last row.
  virtual void lineFeed(int count) = 0;
  // count characters in the current attribute from the cursor on, wrapping at
  // the last column and stopping at the last cell of the screen; the cursor
  // then goes to column (column + count) mod columns() of the same row.
  virtual void writeText(const char* text, std::size_t count) = 0;
  // Terminal-style output: CR, LF, BS and BEL act, other characters are written
  // over the cells (which keep their attributes), scrolling at the bottom.
  virtual void writeTeletype(std::string_view text) = 0;
  virtual void setCursor(int column, int row) = 0;
  virtual std::uint16_t cursorColumn() const = 0;
  virtual std::uint16_t cursorRow() const = 0;
  virtual void setCursorShape(std::uint16_t shape) = 0;
  // kHidden, kBlock or kNormal.
  virtual std::uint16_t cursorShape() const = 0;
  // One character per cell, row by row, in the current attribute.
  virtual bool writeChars(int left, int top, int right, int bottom, const std::uint8_t* chars) = 0;
  // Two bytes per cell (character, attribute), row by row.
  virtual bool readCells(int left, int top, int right, int bottom, std::uint8_t* buffer) = 0;
  virtual bool writeCells(int left, int top, int right, int bottom, const std::uint8_t* buffer) = 0;
  // Moves the rectangle's contents up by `lines` rows; freed rows are blanks in
  // `attribute`.
  virtual void scrollUp(int left, int top, int right, int bottom, int lines,
                        std::uint8_t attribute) = 0;

  virtual std::uint8_t attribute() const = 0;
  virtual void setAttribute(std::uint8_t attribute) = 0;
  // Shows what was drawn (the terminal); nothing to do for a memory screen.
  virtual void refresh() {}

  virtual int columns() const = 0;
  virtual int rows() const = 0;
  // Whether the desktop is the screen's background: set by drawDesktop,
  // cleared when the whole screen is cleared (the indexing screen). A resized
  // screen fills its new cells with the desktop or with blanks accordingly.
  virtual bool showsDesktop() const = 0;
  virtual void setShowsDesktop(bool desktop) = 0;

  // The key hint of the screen now shown ("Enter Select  Esc Exit"), and the
  // insert-mode marker: both shown at the right end of the desktop's status
  // line, over its blank tail only (they are never part of the cells, so
  // saving and restoring the screen does not carry them). KeyHint sets a hint
  // for a scope.
  virtual void setKeyHint(std::string_view hint) = 0;
  virtual const std::string& keyHint() const = 0;
  virtual void setInsertMarker(bool on) = 0;

  void writeString(std::string_view text) { writeText(text.data(), text.size()); }
  // saveState, then the whole screen's cells.
  void saveScreen(ScreenImage& image);
  // The cells back, then restoreState. An image of another size (the terminal
  // was resized in between) goes back over a fresh desktop where it fits,
  // without its status line.
  void restoreScreen(const ScreenImage& image);

  bool validRectangle(int left, int top, int right, int bottom) const {
    return left >= 0 && top >= 0 && left <= right && right < columns() && top <= bottom &&
           bottom < rows();
  }
};

// Sets the key hint for as long as it lives, then puts the previous one back.
class KeyHint {
 public:
  explicit KeyHint(std::string_view hint);
  ~KeyHint();
  KeyHint(const KeyHint&) = delete;
  KeyHint& operator=(const KeyHint&) = delete;

 private:
  std::string previous_;
};

// The process-wide screen: a MemoryScreen unless another one is installed.
Screen& screen();
// Installs `screen` (not owned); nullptr goes back to the memory screen.
void setScreen(Screen* screen);
