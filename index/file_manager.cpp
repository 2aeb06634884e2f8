/*
 * Sets up the header and the free-space ring of one index file, then hands blocks out and takes
 * them back. The constructor writes a fresh header and an empty first node for an empty file
 * opened for update. Otherwise it reads the header and picks the ring's layout from the stored
 * node size. allocateFromRing and deallocate keep appendOnly_ equal to the ring being empty, so
 * the inline allocate can cut blocks straight from the end while nothing is free.
 */
#include "index/file_manager.h"

FileManager::FileManager(std::string path, Mode mode, std::size_t cachePages,
                         const OpenFolders* folders)
    : BinaryFile(std::move(path), mode, cachePages, folders) {
  if (!isOpen())
    return;
  // Only a file opened for update gets a new header; an empty read-only file goes on to
  // readHeader, whose 12-byte read fails.
  if (!readOnly() && isEmpty()) {
    createHeader();
    return;
  }
  try {
    readHeader();
  } catch (const std::exception&) {
    // A read-only file is opened without asking what it is; whatever is no
    // regular file fails here and counts as no file at all.
    if (dropIfNotRegular())
      return;
    throw;
  }
}

FileManager::~FileManager() = default;

void FileManager::createHeader() {
  start_ = -1;
  // 12 header bytes plus the 266-byte node at 12 give 278, where the first block begins.
  end_ = kHeaderSize + kNodeSize;
  writeWord(0, start_);
  writeWord(4, end_);
  writeWord(8, kNodeSize);
  list_ = std::make_unique<FreeSpaceRing>(*this, kFreeSpaceLayout266, /*create=*/true);
  appendOnly_ = list_->empty();
}

void FileManager::readHeader() {
  unsigned char header[kHeaderSize];
  readOrThrow(0, header, sizeof header);
  start_ = getInt32(header);
  end_ = getInt32(header + 4);
  const std::int32_t nodeSize = getInt32(header + 8);
  if (nodeSize == kNodeSize) {
    list_ = std::make_unique<FreeSpaceRing>(*this, kFreeSpaceLayout266, /*create=*/false);
  } else if (nodeSize == kLegacyNodeSize) {
    list_ = std::make_unique<FreeSpaceRing>(*this, kFreeSpaceLayout90, /*create=*/false);
  } else {
    throw InternalError(
        formatMessage("[FLIST] Free list size error: expected %ld, got %ld", kNodeSize, nodeSize));
  }
  appendOnly_ = list_->empty();
}

void FileManager::requireList() const {
  if (!list_)
    fail(FileError::Kind::Write);
}

std::int32_t FileManager::allocateFromRing(std::int32_t size) {
  requireList();
  appendOnly_ = false;
  const std::int32_t data = list_->allocate(size);
  // The first block handed out becomes start and is written to the header at once; deallocate
  // never takes it back.
  if (start_ == -1) {
    start_ = data;
    writeWord(0, start_);
  }
  appendOnly_ = list_->empty();
  return data;
}

void FileManager::deallocate(std::int32_t offset) {
  requireList();
  // -1 means no block.
  if (offset == -1 || offset == start_)
    return;
  appendOnly_ = false;
  list_->deallocate(offset);
  appendOnly_ = list_->empty();
}

void FileManager::fail(FileError::Kind kind) const {
  switch (kind) {
    case FileError::Kind::Seek:
      throw FileError(kind, name(), storage_message::kSeek);
    case FileError::Kind::Read:
      throw FileError(kind, name(), storage_message::kRead);
    case FileError::Kind::Write:
      // Write leaves the switch so that the throw below also ends any other value of kind.
      break;
  }
  throw FileError(FileError::Kind::Write, name(), storage_message::kWrite);
}
