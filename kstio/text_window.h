// text_window: a rectangle of the screen that behaves like a small terminal.
//
// Text is written at the window's write position (column, row relative to
// the text area), wraps at the right edge and scrolls inside the area; a text
// that exactly fills the rest of a line wraps at once. write() expands tabs
// (stops every 8 columns, counted from the position where the call started),
// drops carriage returns and starts a new line at each line feed; writeRaw()
// takes the characters as they are.
//
// Every drawing operation brackets itself with saveState/restoreState, so
// the caller's colours, cursor position and shape are unchanged afterwards.
// Colours: yellow on blue unless set.
//
// FramedTextWindow adds a Frame one cell outside the text area; show() saves
// the cells under it, hide() puts them back. Its owner calls hide() before
// destroying it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kstio/frame.h"
#include "kstio/key_prompt.h"
#include "kstio/screen.h"

class TextWindow {
 public:
  TextWindow(int left, int top, int right, int bottom);
  virtual ~TextWindow();

  // Starts the next line, scrolling the area when on its last row.
  virtual void newLine();
  // Blanks the area in the window's colours; write position (0, 0).
  virtual void clear();
  // Reads one key through `prompt` with the cursor at the write position; an
  // accepted letter or digit is echoed there (the position does not move).
  virtual int readKey(std::unique_ptr<KeyPrompt> prompt);
  virtual void writeRaw(std::string_view text);

  void write(std::string_view text);
  void setColours(int foreground, int background);

  int column() const { return column_; }
  int row() const { return row_; }

 protected:
  // Saves the screen state and sets the window's colours.
  void begin();
  void end();

  int column_ = 0, row_ = 0;
  int left_, top_, right_, bottom_;
  ScreenState saved_;
  int foreground_ = 14, background_ = 1;
};

// The confirmation pattern of the screens: a new line, the question, then a
// key from "YNyn" (other keys are ignored). True for Y or y.
bool askYesNo(TextWindow& window, std::string_view question);

class FramedTextWindow : public TextWindow {
 public:
  // The text area; the frame lies one cell outside it.
  FramedTextWindow(int left, int top, int right, int bottom);
  ~FramedTextWindow() override;

  void setColours(int foreground, int background);
  void setTitle(const std::string& text) { frame_.setTitle(text); }
  void show() { frame_.show(); }
  void hide() { frame_.hide(); }

 private:
  Frame frame_;
};
