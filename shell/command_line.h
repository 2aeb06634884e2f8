// command_line: the run modes chosen by the arguments.
//
// Each argument is upper-cased as a whole and recognised only when its prefix
// stands at its very beginning with at least one character behind the colon:
//
//   /S:name   answer the search request `name`, at once, in argument order
//   /A:area   remember the area (a later /A: replaces it)
//   /D:n      remember the listing number (decimal, leading blanks and a sign
//             accepted, reading stops at the first non-digit; none gives 0)
//
// Anything else is ignored. After the last argument, an area with listing
// number 0 is indexed whole, with any other number only that listing. /D:
// without /A: does nothing. With neither a request nor an area the
// interactive menu follows.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  std::vector<std::string> requests;  // in argument order
  std::optional<std::string> area;
  long listing = 0;

  // True when a run mode applies and the menu is skipped.
  bool handled() const { return !requests.empty() || area.has_value(); }
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// The listing number of a /D: argument, read like the C library's atol
// (saturating instead of overflowing).
long parseListingNumber(const std::string& digits);
