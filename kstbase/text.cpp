/*
 * Case folding, blank trimming and splitting helpers for ASCII text, built on the upper and lower
 * helpers of text.h.
 */
#include "kstbase/text.h"

namespace text {

std::string toUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    c = upper(c);
  return out;
}

// mode is a bit set: 1 trims leading blanks and 2 trims trailing ones. Only spaces are removed,
// not tabs. Example: "  AB " with mode 2 gives "  AB".
std::string trimmed(std::string_view s, int mode) {
  if (mode & kTrimLeading) {
    while (!s.empty() && s.front() == ' ')
      s.remove_prefix(1);
  }
  if (mode & kTrimTrailing) {
    while (!s.empty() && s.back() == ' ')
      s.remove_suffix(1);
  }
  return std::string(s);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  // Strings of different lengths never match, so the loop is skipped.
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i]))
      return false;
  }
  return true;
}

std::string_view before(std::string_view s, char c) {
  auto pos = s.find(c);
  return pos == std::string_view::npos ? s : s.substr(0, pos);
}

}  // namespace text
