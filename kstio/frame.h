// frame: a double-line box with an optional title and a drop shadow, the
// border that menus, pick lists and text windows draw themselves in.
//
//   ╔═╡ Title ╞══════╗
//   ║                ║▒▒   the shadow: one row down, two columns right; the
//   ║                ║▒▒   characters under it stay, shown dark grey on black
//   ╚════════════════╝▒▒
//     ▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
//
// Shadow width is 2, or what is left of the screen (1 when right is 78, 0 at
// 79); the shadow row exists only when bottom is at most 22 (it never reaches
// the status line). The image of frame and shadow is composed in memory and
// written with one rectangle write.
//
// show() saves the cells under frame and shadow and draws; hide() puts them
// back. The frame owns the saved cells; destroying it does not restore them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Frame {
 public:
  // (19, 6)-(60, 12), yellow on blue, no title.
  Frame();
  Frame(int left, int top, int right, int bottom);
  virtual ~Frame();

  void setColours(int foreground, int background);
  void setGeometry(int left, int top, int right, int bottom);
  // The title appears as ╡ text ╞ from column left + 2; a title that does not
  // fit in the top border is cut.
  void setTitle(const std::string& text);

  void draw();
  void show();
  void hide();
  // Writes the saved cells back, keeping them (the pick list leaves this way).
  void restoreBackground();

  int left() const { return left_; }
  int top() const { return top_; }
  int right() const { return right_; }
  int bottom() const { return bottom_; }
  int shadowWidth() const { return shadowWidth_; }
  int shadowHeight() const { return shadowHeight_; }
  std::uint8_t attribute() const { return attribute_; }
  bool shown() const { return !background_.empty(); }

 private:
  // The title as it is placed in a top border of the current width.
  std::string fittedTitle() const;

  int left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  int foreground_ = 14, backgroundColour_ = 1;
  std::uint8_t attribute_ = 0x1E;
  std::uint8_t shadowAttribute_ = 0x08;
  int width_ = 0, height_ = 0;
  int shadowWidth_ = 0, shadowHeight_ = 0;
  std::vector<std::uint8_t> image_;
  std::string titleText_;
  int titlePosition_ = -1;
  std::vector<std::uint8_t> background_;
  int saved_[4] = {0, 0, 0, 0};  // the rectangle background_ was read from
};
