// system_error.h: the error of the table layer and the request reader.
// what() is the exact text the user sees; the entry point catches it.
#pragma once

#include <stdexcept>
#include <string>

class SystemError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
