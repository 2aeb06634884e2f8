// file_utils.h: the small file operations of the table library. Each takes DOS
// paths (dos_path.h) and answers with a small code; none raises an error.
//
//   deleteFile(path)            0, or 87 on any failure
//   moveFile(from, to)          rename(); where that fails (another file system),
//                               copyFile(from, to, 0) and, only when the copy
//                               succeeded, deleteFile(from). 0, or the failing
//                               step's code. The rename replaces an existing
//                               target atomically.
//   copyFile(from, to, flags)   5 when bit 0 of flags is clear and `to` exists;
//                               otherwise copies the bytes itself (never through a
//                               command interpreter): 0 on success, 1 when the copy
//                               failed (a half-written target is removed).
//   makeDirectory(path)         0, or the operating system's error number
#pragma once

#include <string_view>

int deleteFile(std::string_view path);
int moveFile(std::string_view from, std::string_view to);
int copyFile(std::string_view from, std::string_view to, int flags);
int makeDirectory(std::string_view path);

// Writes a file's data to the disk (fsync). True on success.
bool syncFile(std::string_view path);
