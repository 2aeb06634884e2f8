#include "index/index_file.h"

#include <cerrno>

#include "index/coding.h"
#include "index/file_manager.h"
#include "index/keyword_tree.h"
#include "index/storage_error.h"
#include "kstbase/check.h"
#include "kstbase/console_log.h"
#include "kstbase/dos_path.h"

namespace {

constexpr std::int32_t kOccurrenceSize = 8;  // next, record; a 12-byte block

std::unique_ptr<FileManager> openFile(const std::string& path, IndexMode mode,
                                      std::size_t cachePages) {
  const bool build = mode == IndexMode::Build;
  auto file = std::make_unique<FileManager>(
      path, build ? BinaryFile::Mode::OpenOrCreate : BinaryFile::Mode::ReadOnly, cachePages);
  if (file->isOpen())
    return file;
  if (!build)
    throw FileError(FileError::Kind::Read, path, storage_message::kRead);
  const bool existed = BinaryFile::exists(path);
  throw FileError(FileError::Kind::Write, path,
                  path + (existed ? " cannot be opened." : " cannot be created."));
}

}  // namespace

IndexFile::IndexFile(const std::string& path, IndexMode mode, std::size_t cachePages)
    : IndexFile(path, mode, openFile(path, mode, cachePages)) {}

std::unique_ptr<IndexFile> IndexFile::openForSearch(const std::string& path,
                                                    const OpenFolders* folders) {
  auto file = std::make_unique<FileManager>(path, BinaryFile::Mode::ReadOnly,
                                            BinaryFile::kDefaultCachePages, folders);
  if (!file->isOpen()) {
    // Only a missing index means "no index" (ENOENT also stands for an entry
    // that is no regular file, and ENAMETOOLONG for a name no file can have).
    // A folder on the way that cannot be searched, a file on the way where a
    // folder should be, an index that cannot be read: the index may be there,
    // and a search that went on without it would report a wrong answer.
    const int error = file->openError();
    if (error == ENOENT || error == ENAMETOOLONG)
      return nullptr;
    throw FileError(FileError::Kind::Read, path, storage_message::kRead);
  }
  return std::unique_ptr<IndexFile>(new IndexFile(path, IndexMode::Search, std::move(file)));
}

IndexFile::IndexFile(const std::string& path, IndexMode mode, std::unique_ptr<FileManager> file)
    : path_(path), file_(std::move(file)), log_(consoleLog()) {
  tree_ = std::make_unique<KeywordTree>(*file_, TreeParameters{});
  useWordMap_ =
      mode == IndexMode::Build && tree_->keyLength() == WordMap::kKeyLength && !tree_->binaryKeys();
  startedEmpty_ = tree_->root() == -1;
}

IndexFile::~IndexFile() {
  try {
    close();
  } catch (...) {
    // Reported only by an explicit close().
  }
}

void IndexFile::close() {
  if (file_)
    writeHeads();
  std::unique_ptr<KeywordTree> tree = std::move(tree_);
  std::unique_ptr<FileManager> file = std::move(file_);
  if (tree)
    tree->close();
  // Closing a file opened only for reading loses nothing, whatever close says.
  if (file && !file->close() && !file->readOnly())
    file->fail(FileError::Kind::Write);
}

void IndexFile::addOccurrence(std::string_view word, std::int32_t record) {
  KST_CHECK(file_ != nullptr);
  const std::int32_t node = file_->allocate(kOccurrenceSize);
  std::int32_t next = -1;
  unsigned char key[WordMap::kKeyLength];
  WordMap::Entry* known = nullptr;
  if (useWordMap_) {
    WordMap::fold(word, key);
    known = words_.find(key);
  }
  if (known != nullptr) {
    note(" -", word);
    next = known->headNext;
    known->headNext = node;  // written to the head by writeHeads()
    known->headChanged = true;
    headsPending_ = true;
  } else {
    std::int32_t head;
    if (!tree_->find(word, head)) {
      note(" +", word);
      tree_->insert(word, node);
      if (useWordMap_)
        words_.insert(key, node, -1);
    } else {
      note(" -", word);
      next = file_->readWord(head);
      file_->writeWord(head, node);
      if (useWordMap_)
        words_.insert(key, head, node);
    }
  }
  unsigned char bytes[kOccurrenceSize];
  putInt32(bytes, next);
  putInt32(bytes + 4, record);
  file_->writeOrThrow(node, bytes, sizeof bytes);
}

void IndexFile::readOccurrences(std::string_view word, std::vector<std::int32_t>& records) {
  KST_CHECK(file_ != nullptr);
  writeHeads();
  readChain(chainHead(word), records);
}

void IndexFile::readChain(std::int32_t head, std::vector<std::int32_t>& records) {
  KST_CHECK(file_ != nullptr);
  records.clear();
  writeHeads();
  // However the walk ends, the set forgets what it collected.
  struct Forget {
    DistinctRecords& seen;
    const std::vector<std::int32_t>& records;
    ~Forget() { seen.reset(records); }
  } forget{seen_, records};
  std::int32_t offset = head;
  // A chain that comes back to a node it passed loops. The walk keeps one
  // node it passed and compares every later one with it; the kept node moves
  // on after 1, 2, 4, 8 ... steps, so a loop is seen within twice the length
  // of the chain up to its end, whatever the size of the file.
  std::int32_t kept = -1;
  std::int64_t keptFor = 0;
  std::int64_t keepFor = 1;
  for (; offset != -1; ++keptFor) {
    if (offset == kept)
      throw InternalError(formatMessage("[CHAINLOOP] The chain at %ld loops", head, 0));
    if (keptFor == keepFor) {
      kept = offset;
      keptFor = 0;
      keepFor *= 2;
    }
    unsigned char bytes[kOccurrenceSize];
    file_->readOrThrow(offset, bytes, sizeof bytes);
    const std::int32_t record = getInt32(bytes + 4);
    // Occurrences in one record lie side by side along the chain.
    if ((records.empty() || record != records.back()) && seen_.add(record)) {
      records.push_back(record);
    }
    offset = getInt32(bytes);
  }
}

// The offset of the word's first chain node, or -1.
std::int32_t IndexFile::chainHead(std::string_view word) {
  if (useWordMap_) {
    unsigned char key[WordMap::kKeyLength];
    WordMap::fold(word, key);
    if (const WordMap::Entry* known = words_.find(key))
      return known->head;
  }
  std::int32_t head = -1;
  tree_->find(word, head);
  return head;
}

const WordMap* IndexFile::completeWordMap() const {
  return useWordMap_ && startedEmpty_ && words_.size() < WordMap::kMaxWords ? &words_ : nullptr;
}

// Puts the chain heads' next words that only the word map holds into the file.
void IndexFile::writeHeads() {
  if (!headsPending_)
    return;
  for (WordMap::Entry& entry : words_.entries()) {
    if (entry.headChanged) {
      file_->writeWord(entry.head, entry.headNext);
      entry.headChanged = false;
    }
  }
  headsPending_ = false;
}

// " +" or " -" and the word, straight into the console's buffer.
void IndexFile::note(std::string_view sign, std::string_view word) {
  log_ << sign << word;
}

bool IndexFile::sync() {
  if (!file_)
    return BinaryFile::sync(path_);
  try {
    writeHeads();
    tree_->saveHeader();
  } catch (const FileError&) {
    return false;
  }
  return file_->sync();
}
