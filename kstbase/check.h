// check.h: consistency checks that only a programming error can break.
//
// KST_CHECK always evaluates its expression. When it is false the check raises
// AssertionFailure with "Assertion failed: <expression>, file <file>, line <line>";
// the entry point shows the text on standard error and ends with status 1, like
// every other error, after restoring the terminal.
#pragma once

#include <stdexcept>
#include <string>

class AssertionFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void assertionFailed(const char* expression, const char* file, int line);

#define KST_CHECK(expr) ((expr) ? (void)0 : assertionFailed(#expr, __FILE__, __LINE__))
// The same check, naming a module and line of its own rather than the source
// file's: the table layer's field-index check reports module "datfield", line
// 50, a fixed text of the system's messages.
#define KST_CHECK_AT(expr, file, line) ((expr) ? (void)0 : assertionFailed(#expr, file, line))
