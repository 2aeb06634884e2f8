// request_text: a request file read as DOS text, handed out line by line.
//
// DOS text mode: every carriage return is dropped wherever it stands, and a
// Ctrl-Z (code 26) ends the file. A line feed ends a line. Before each line
// all white space (blank, tab, line feed, vertical tab, form feed) is skipped,
// so blank lines never count and indentation is dropped; the line then runs
// up to its line feed, trailing blanks included.
//
// The whole file is read at once and kept: the lines handed out point into
// it. Request files are small, and the reader makes one system call instead
// of one per line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class RequestText {
 public:
  // The text of an in-memory file (for tests and for load()).
  explicit RequestText(std::string bytes);

  // Reads the file at `dosPath` (dos_path.h). A file that cannot be opened (or
  // is not a regular file) raises SystemError "File not found: " + displayName,
  // a failed read SystemError displayName + " cannot be read.".
  static RequestText load(const std::string& dosPath, const std::string& displayName);

  // One line. It is empty when only white space was left; endedByFile is true
  // when the end of the text, not a line feed, ended it.
  struct Line {
    std::string_view text;
    bool endedByFile;
  };
  Line nextLine();
  // The line, its letters a to z upper-cased in place.
  std::string_view upperCased(Line line);

  // True when nothing at all is left.
  bool atEnd() const { return pos_ >= text_.size(); }

 private:
  std::string text_;
  std::size_t pos_ = 0;
};
