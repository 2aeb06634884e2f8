// file_utils.h: the small file operations of the table library. Each takes DOS
// paths (dos_path.h) and answers with a small code; none raises an error.
//
//   deleteFile(path)            0, or 87 on any failure
//   makeDirectory(path)         0, or the operating system's error number
#pragma once

#include <string_view>

int deleteFile(std::string_view path);
int makeDirectory(std::string_view path);

// Writes a file's data to the disk (fsync). True on success.
bool syncFile(std::string_view path);
