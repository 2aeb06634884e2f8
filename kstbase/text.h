// text.h: the small text operations that names, paths, field contents and
// words need. Only the ASCII letters change case; bytes 128-255 stay as they are.
#pragma once

#include <string>
#include <string_view>

namespace text {

inline char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
inline char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::string toUpper(std::string_view s);

// Blank removal as the table layer's trim modes: 0 none, 1 leading, 2 trailing, 3 both.
enum Trim { kTrimNone = 0, kTrimLeading = 1, kTrimTrailing = 2, kTrimBoth = 3 };
std::string trimmed(std::string_view s, int mode = kTrimBoth);

// True when a and b are equal without regard to the case of ASCII letters.
bool equalsNoCase(std::string_view a, std::string_view b);

// The text up to (not including) the first occurrence of c, or all of it.
std::string_view before(std::string_view s, char c);

// True when c is an ASCII letter or digit.
inline bool isAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace text
