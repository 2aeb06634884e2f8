// menu: a framed, numbered list of items on the desktop.
//
//   ╔═╡ Title ╞══════════════════════════╗
//   ║                                    ║   item k on row top + 1 + k, from
//   ║ 1. First item                      ║   column left + 2: digit, ". ", label
//   ║ 2. Second item                     ║
//   ║                                    ║
//   ╚════════════════════════════════════╝
//
// Keys:    digit k     run item k at once (no Enter)     Enter   run the current item
//          Up/Down     previous/next item, wrapping      Escape  leave (returns 27)
// Colours: frame and item lines in the menu's colours; the current line's
//          text white on light grey.
//
// After an item returns the whole desktop, frame and items are painted again
// with the same line highlighted. The menu does not own its items.
#pragma once

#include <string>
#include <vector>

#include "kstio/frame.h"

class MenuItem {
 public:
  explicit MenuItem(std::string label = "") : label_(std::move(label)) {}
  virtual ~MenuItem() = default;
  // The item's work; the menu ignores the result.
  virtual int run() = 0;

  const std::string& label() const { return label_; }

 private:
  std::string label_;
};

class Menu : public MenuItem {
 public:
  Menu(int left, int top, int width, int foreground, int background);
  ~Menu() override;

  void setTitle(const std::string& text) { frame_.setTitle(text); }
  // Appends an item (not owned; it must outlive the menu's run).
  void addItem(MenuItem& item) { items_.push_back(&item); }
  // Shows the menu and handles keys until Escape; returns 27.
  int run() override;

  int currentNumber() const { return current_; }

 private:
  void paint();
  // Writes item k's line, highlighted or not.
  void writeLine(int k, bool highlighted);
  void runCurrent();

  std::vector<MenuItem*> items_;  // not owned
  int current_ = 0;               // 1-based; 0 while there is no item
  Frame frame_;
  int left_, top_, width_;
  int foreground_, background_;
};
