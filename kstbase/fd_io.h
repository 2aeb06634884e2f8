// fd_io: reads and writes on a file descriptor that carry on where a signal
// (EINTR) or a partial transfer stopped them, until everything is moved, the
// file ends, or the call fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The number of bytes written: count, unless an error stopped the writing.
std::size_t writeFully(int fd, const void* data, std::size_t count);
std::size_t pwriteFully(int fd, const void* data, std::size_t count, std::int64_t offset);

// True when all count bytes at offset were read (false at an error or when
// the file ends before them).
bool preadFully(int fd, void* buffer, std::size_t count, std::int64_t offset);

// Appends what the file holds from its current position to its end; a read
// error ends the reading where it happened.
void readToEnd(int fd, std::string& bytes);
