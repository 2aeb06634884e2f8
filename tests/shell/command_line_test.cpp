/*
 * Checks parseCommandLine on argument lists, each prefixed with a program name, by comparing the
 * requests, area, listing number and handled() it gives. It also checks how parseListingNumber
 * reads leading digits, signs, blanks and overflow.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One case: the arguments, then the uppercased requests, the area, the listing number and whether
// the line counts as handled.
struct Row {
  std::vector<const char*> args;  // without the program name
  std::vector<std::string> requests;
  std::optional<std::string> area;
  long listing;
  bool handled;
};

TEST(CommandLineTest, Grammar) {
  const Row rows[] = {
      {{}, {}, std::nullopt, 0, false},
      {{"hello", "/X:1", "-v"}, {}, std::nullopt, 0, false},
      {{"/D:5"}, {}, std::nullopt, 5, false},  // a listing number alone does nothing
      {{"/s:req"}, {"REQ"}, std::nullopt, 0, true},
      {{"/S:"}, {}, std::nullopt, 0, false},  // nothing behind the colon
      {{"/S:A", "/S:B"}, {"A", "B"}, std::nullopt, 0, true},
      {{"/A:X", "/D:0"}, {}, "X", 0, true},
      {{"/D:3", "/A:x"}, {}, "X", 3, true},  // the number applies after all arguments
      {{"/A:X", "/A:Y"}, {}, "Y", 0, true},
      {{"/S:REQ", "/A:X"}, {"REQ"}, "X", 0, true},
      {{"/A:main", "/D:7", "/D:2"}, {}, "MAIN", 2, true},
      {{"x/S:REQ"}, {}, std::nullopt, 0, false},  // the prefix must start the argument
      {{"/S:/srv/bbs/req"}, {"/SRV/BBS/REQ"}, std::nullopt, 0, true},
  };
  for (const Row& row : rows) {
    // Puts a program name in argv[0] so the parser sees a real argv.
    std::vector<const char*> argv = {"zarsearch"};
    argv.insert(argv.end(), row.args.begin(), row.args.end());
    SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(argv.begin(), argv.end())));
    CommandLine line = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(line.requests, row.requests);
    EXPECT_EQ(line.area, row.area);
    EXPECT_EQ(line.listing, row.listing);
    // handled() is true only when a request or an area was given. A listing number alone leaves it
    // false.
    EXPECT_EQ(line.handled(), row.handled);
  }
}

TEST(CommandLineTest, ListingNumbers) {
  // Only leading digits count, so "5X9" gives 5 and "X" gives 0. A value too large to fit gives
  // LONG_MAX.
  const std::pair<std::string, long> rows[] = {
      {"12", 12}, {"  7", 7}, {"+4", 4}, {"-3", -3},
      {"5X9", 5}, {"X", 0},   {"", 0},   {"99999999999999999999999", LONG_MAX},
  };
  for (const auto& [digits, value] : rows)
    EXPECT_EQ(parseListingNumber(digits), value) << digits;
}

}  // namespace
