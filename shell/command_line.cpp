/*
 * Turns the argument vector into a CommandLine: each argument is upper-cased, split after its
 * third character and matched on that three-character prefix, while parseListingNumber reads the
 * /D: value.
 */
#include "shell/command_line.h"

#include <climits>

#include "kstbase/text.h"

long parseListingNumber(const std::string& digits) {
  std::size_t i = 0;
  while (i < digits.size() && (digits[i] == ' ' || digits[i] == '\t'))
    ++i;
  bool negative = false;
  if (i < digits.size() && (digits[i] == '+' || digits[i] == '-'))
    negative = digits[i++] == '-';
  long value = 0;
  for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) {
    int digit = digits[i] - '0';
    // Saturates instead of overflowing: once value*10+digit would pass LONG_MAX the result is
    // LONG_MAX and stays there, so a negative input ends at -LONG_MAX.
    value = value > (LONG_MAX - digit) / 10 ? LONG_MAX : value * 10 + digit;
  }
  return negative ? -value : value;
}

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string argument = text::toUpper(argv[i] == nullptr ? "" : argv[i]);
    if (argument.size() < 4)
      continue;
    std::string prefix = argument.substr(0, 3);
    std::string value = argument.substr(3);
    if (prefix == "/S:") {
      line.requests.push_back(value);
    } else if (prefix == "/A:") {
      line.area = value;
    } else if (prefix == "/D:") {
      line.listing = parseListingNumber(value);
    }
  }
  return line;
}
