// fd_io: reads and writes on a file descriptor that carry on where a signal
// (EINTR) or a partial transfer stopped them, until everything is moved, the
// file ends, or the call fails.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// open(2) of path (relative to the folder open at folderFd, or AT_FDCWD),
// always with O_CLOEXEC, tried again when a signal interrupted it: the
// descriptor, or -1 with errno set.
int openRetrying(int folderFd, const char* path, int flags, mode_t mode = 0);
int openRetrying(const std::string& path, int flags, mode_t mode = 0);

// The number of bytes written: count, unless an error stopped the writing.
std::size_t writeFully(int fd, const void* data, std::size_t count);
std::size_t pwriteFully(int fd, const void* data, std::size_t count, std::int64_t offset);

// One read of up to count bytes at offset, tried again when a signal
// interrupted it: the bytes read (0 at the end of the file), or -1.
long preadSome(int fd, void* buffer, std::size_t count, std::int64_t offset);

// The number of bytes read at offset: count, unless the file ended or an
// error stopped the reading.
std::size_t preadUpTo(int fd, void* buffer, std::size_t count, std::int64_t offset);
// True when all count bytes at offset were read (false at an error or when
// the file ends before them).
bool preadFully(int fd, void* buffer, std::size_t count, std::int64_t offset);

// Appends what the file holds from its current position to its end: true at
// the end of the file, false when a read error ended the reading (what was
// read before it stays appended).
bool readToEnd(int fd, std::string& bytes);
