/*
 * Builds the failure text from the expression, the file's last path part and the line, and throws
 * AssertionFailure.
 */
#include "kstbase/check.h"

#include <string_view>

void assertionFailed(const char* expression, const char* file, int line) {
  std::string_view name(file);
  // "src/kstbase/x.cpp" becomes "x.cpp".
  if (auto slash = name.find_last_of('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  throw AssertionFailure("Assertion failed: " + std::string(expression) + ", file " +
                         std::string(name) + ", line " + std::to_string(line));
}
