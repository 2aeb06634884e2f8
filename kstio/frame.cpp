/*
 * Composes a double-line box, its title and a drop shadow in one cell buffer and writes it with a
 * single rectangle write; show saves the cells underneath first, and hide or restoreBackground
 * write them back.
 */
#include "kstio/frame.h"

#include <algorithm>

#include "kstio/screen.h"

namespace {

constexpr std::uint8_t kShadowAttribute = 0x08;  // dark grey on black

}  // namespace

// 42 columns by 7 rows.
Frame::Frame() : Frame(19, 6, 60, 12) {}

Frame::Frame(int left, int top, int right, int bottom) {
  setColours(14, 1);
  setGeometry(left, top, right, bottom);
  shadowAttribute_ = kShadowAttribute;
}

Frame::~Frame() = default;

void Frame::setColours(int foreground, int background) {
  foreground_ = foreground;
  backgroundColour_ = background;
  // Background in the high nibble: 14 on 1 gives 14 + 16 = 30, 0x1E.
  attribute_ = static_cast<std::uint8_t>(foreground + 16 * background);
}

void Frame::setGeometry(int left, int top, int right, int bottom) {
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  width_ = right - left + 1;
  height_ = bottom - top + 1;
  // Two shadow columns when both are on the screen, otherwise the columns left to the right of the
  // frame, none at the last column.
  shadowWidth_ = right + 2 < kScreenColumns ? 2 : std::max(0, kScreenColumns - 1 - right);
  shadowHeight_ = bottom + 1 < kScreenRows - 1 ? 1 : 0;
  // Two bytes per cell, character then attribute: the default box with a full shadow is 44 by 8
  // cells, 704 bytes.
  image_.assign(static_cast<std::size_t>(
                    std::max(0, (width_ + shadowWidth_) * (height_ + shadowHeight_) * 2)),
                0);
}

void Frame::setTitle(const std::string& text) {
  titleText_ = text;
  // Any non-negative position turns the title on; draw starts it at x = 2, column left + 2.
  titlePosition_ = 1;
}

std::string Frame::fittedTitle() const {
  // Room leaves out both corners and the first border cell; the four decorating cells are taken
  // from it. Width 20 gives room 17: a 15-character title is cut to 13, filling x 2 to 18 beside
  // the corner at 19.
  const std::size_t room = static_cast<std::size_t>(std::max(0, width_ - 3));
  std::string text = titleText_;
  if (text.size() + 4 > room)
    text.resize(room > 4 ? room - 4 : 0);
  std::string title;
  title += static_cast<char>(glyph::kTitleLeft);
  title += ' ';
  title += text;
  title += ' ';
  title += static_cast<char>(glyph::kTitleRight);
  if (title.size() > room)
    title.resize(room);
  return title;
}

void Frame::draw() {
  if (!screen().validRectangle(left_, top_, right_, bottom_) || width_ < 2 || height_ < 2)
    return;
  Screen& out = screen();
  const int rowWidth = width_ + shadowWidth_;
  const int shadowRight = right_ + shadowWidth_;
  // 1. What lies under the shadow: the strip right of the frame, the row below.
  std::vector<std::uint8_t> side(static_cast<std::size_t>(shadowWidth_ * height_ * 2));
  std::vector<std::uint8_t> below(static_cast<std::size_t>(rowWidth * 2));
  // Read before anything is written, so the shadow keeps the characters that were there.
  if (shadowWidth_ > 0)
    out.readCells(right_ + 1, top_, shadowRight, bottom_, side.data());
  if (shadowHeight_ == 1)
    out.readCells(left_, bottom_ + 1, shadowRight, bottom_ + 1, below.data());

  // 2. The image, row by row.
  auto put = [&](int x, int y, std::uint8_t character, std::uint8_t attribute) {
    std::size_t at = static_cast<std::size_t>((y * rowWidth + x) * 2);
    image_[at] = character;
    image_[at + 1] = attribute;
  };
  const std::string title = titlePosition_ >= 0 ? fittedTitle() : std::string();
  for (int y = 0; y < height_; ++y) {
    bool first = y == 0, last = y == height_ - 1;
    std::uint8_t fill = first || last ? glyph::kDoubleHorizontal : ' ';
    put(0, y,
        first  ? glyph::kDoubleTopLeft
        : last ? glyph::kDoubleBottomLeft
               : glyph::kDoubleVertical,
        attribute_);
    for (int x = 1; x < width_ - 1; ++x)
      put(x, y, fill, attribute_);
    put(width_ - 1, y,
        first  ? glyph::kDoubleTopRight
        : last ? glyph::kDoubleBottomRight
               : glyph::kDoubleVertical,
        attribute_);
    for (int s = 0; s < shadowWidth_; ++s) {
      const std::uint8_t* under = &side[static_cast<std::size_t>((y * shadowWidth_ + s) * 2)];
      // Beside the top row the cells keep their colours; the shadow starts one row down.
      put(width_ + s, y, under[0], first ? under[1] : shadowAttribute_);
    }
  }
  for (std::size_t i = 0; i < title.size(); ++i) {
    put(1 + titlePosition_ + static_cast<int>(i), 0, static_cast<std::uint8_t>(title[i]),
        attribute_);
  }
  if (shadowHeight_ == 1) {
    // The shadow row's first cell keeps its colours, shifting the shadow one column right.
    put(0, height_, below[0], below[1]);
    for (int x = 1; x < rowWidth; ++x)
      put(x, height_, below[x * 2], shadowAttribute_);
  }

  // 3. One rectangle write.
  out.writeCells(left_, top_, shadowRight, bottom_ + shadowHeight_, image_.data());
}

void Frame::show() {
  background_.assign(image_.size(), 0);
  saved_[0] = left_;
  saved_[1] = top_;
  saved_[2] = right_ + shadowWidth_;
  saved_[3] = bottom_ + shadowHeight_;
  if (!screen().readCells(saved_[0], saved_[1], saved_[2], saved_[3], background_.data())) {
    // A failed read saves nothing, so shown() answers false and hide writes nothing back.
    background_.clear();
  }
  draw();
}

void Frame::hide() {
  restoreBackground();
  background_.clear();
  background_.shrink_to_fit();
}

void Frame::restoreBackground() {
  if (background_.empty())
    return;
  screen().writeCells(saved_[0], saved_[1], saved_[2], saved_[3], background_.data());
}
