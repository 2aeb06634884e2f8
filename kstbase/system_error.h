// system_error.h: the error of the table layer and the request reader.
// what() is the exact text the user sees; the entry point catches it.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// A message may quote names read from files (a table's DIRFILE value, the
// setup path), and those may hold NUL bytes. The message is handed out as a
// C string, which would end at the first of them: each is shown as "\0".
inline std::string withVisibleNuls(std::string_view message) {
  std::string shown;
  shown.reserve(message.size());
  for (char c : message) {
    if (c == '\0')
      shown += "\\0";
    else
      shown += c;
  }
  return shown;
}

class SystemError : public std::runtime_error {
 public:
  explicit SystemError(std::string_view message) : std::runtime_error(withVisibleNuls(message)) {}
  explicit SystemError(const char* message) : SystemError(std::string_view(message)) {}
};
