// spare_block: a byte block handed on to the next object of the same kind on
// a thread. A search opens hundreds of index files one after the other, each
// with caches of the same sizes: the caches of the file closed last lend their
// blocks to the next file instead of freeing and allocating them again.
#pragma once

#include <cstddef>
#include <memory>

struct SpareBlock {
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t size = 0;
};

// The spare block of `Owner` objects on this thread.
template <class Owner>
SpareBlock& spareBlock() {
  thread_local SpareBlock spare;
  return spare;
}
