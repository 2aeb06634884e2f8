// storage_error.h: the errors of the index storage. what() is the exact text
// the user sees; every message begins with a tag in square brackets.
//
//   FileError      the file failed us: a seek, read or write did not succeed
//                  (kind 1, 2, 3), or the file could not be opened at all.
//   InternalError  a structure inside the file is damaged: a bad magic number,
//                  an impossible size or count, a tree or chain that loops.
//
// Neither is caught inside the storage; the entry point reports the message.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "kstbase/system_error.h"

class FileError : public std::runtime_error {
 public:
  enum class Kind { Seek = 1, Read = 2, Write = 3 };

  FileError(Kind kind, std::string file, const std::string& message)
      : std::runtime_error(withVisibleNuls(message)), kind_(kind), file_(std::move(file)) {}

  Kind kind() const { return kind_; }
  const std::string& file() const { return file_; }

 private:
  Kind kind_;
  std::string file_;
};

class InternalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The messages of the storage, in one place.
namespace storage_message {
inline constexpr const char* kSeek = "[SEEKERR] Seek error";
inline constexpr const char* kRead = "[READERR] Read error";
inline constexpr const char* kWrite = "[WRITEERR] Write error";
}  // namespace storage_message

// printf-style formatting of a message with int32 arguments ("%ld" fields).
std::string formatMessage(const char* format, std::int32_t a, std::int32_t b);
std::string formatMessage(const char* format, std::int32_t a, std::int32_t b, std::int32_t c);
