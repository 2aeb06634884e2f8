#include "index/keyword_tree.h"

#include <algorithm>
#include <cstring>

#include "index/coding.h"
#include "index/file_manager.h"
#include "index/node_cache.h"
#include "kstbase/check.h"

namespace {

// Header words.
constexpr int kRootAt = 0;
constexpr int kReservedAt = 4;
constexpr int kVersionAt = 8;
constexpr int kEntriesAt = 12;
constexpr int kKeyLengthAt = 16;
constexpr int kOrderAt = 20;
constexpr int kMinFillAt = 24;
constexpr int kReserved2At = 28;
constexpr int kFlagsAt = 36;

constexpr int kMaxKeyLength = 1024;
constexpr int kMaxOrder = 1024;

// The first of count keys (keyLength bytes apart) that is not less than the
// sought key, count if none; storedVsKey(stored) compares a key with it.
template <typename StoredVsKey>
int lowerBoundIn(const unsigned char* keys, int count, int keyLength, StoredVsKey storedVsKey) {
  auto key = [&](int i) { return keys + static_cast<std::ptrdiff_t>(keyLength) * i; };
  if (storedVsKey(key(0)) >= 0)
    return 0;
  if (storedVsKey(key(count - 1)) < 0)
    return count;
  int lo = 0;
  int hi = count - 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (storedVsKey(key(mid)) < 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return hi;
}

}  // namespace

int compareKeysNoCase(const char* a, const char* b, int n) {
  for (int i = 0; i < n; ++i) {
    auto ca = static_cast<unsigned char>(a[i]);
    auto cb = static_cast<unsigned char>(b[i]);
    if (ca >= 'A' && ca <= 'Z')
      ca = static_cast<unsigned char>(ca + 32);
    if (cb >= 'A' && cb <= 'Z')
      cb = static_cast<unsigned char>(cb + 32);
    if (ca != cb)
      return ca - cb;
    if (ca == 0)
      return 0;
  }
  return 0;
}

KeywordTree::KeywordTree(FileManager& file, const TreeParameters& parameters) : file_(file) {
  KST_CHECK(parameters.keyLength >= 1 && parameters.keyLength <= kMaxKeyLength);
  KST_CHECK(parameters.order >= 1 && parameters.order <= kMaxOrder);
  KST_CHECK(parameters.cacheSlots >= 1);
  legacy_ = parameters.legacyLayout;
  const bool create = file_.start() == -1;
  if (create && file_.readOnly()) {
    // A read-only file without a tree: an empty tree, nothing written.
    createHeader(parameters);
  } else if (create) {
    createHeader(parameters);
    headerOffset_ = file_.allocate(legacy_ ? 4 : kHeaderSize);
    writeHeader();
  } else {
    headerOffset_ = file_.start();
    readHeader();
    if (legacy_) {
      takeLayout(parameters.keyLength, parameters.order, false);
    } else {
      takeLayout(getInt32(header_ + kKeyLengthAt), getInt32(header_ + kOrderAt),
                 (getInt32(header_ + kFlagsAt) & 1) != 0);
    }
  }
  cache_ = std::make_unique<NodeCache>(file_, parameters.cacheSlots, nodeSize_);
  key_.resize(static_cast<std::size_t>(keyLength_));
  pendingKey_.resize(static_cast<std::size_t>(keyLength_));
  if (root() != -1)
    readNode(root(), 0);
}

KeywordTree::~KeywordTree() {
  try {
    close();
  } catch (...) {
    // A destructor cannot report; close() explicitly to see the error.
  }
}

// The header of a new tree: root -1, version 512 (-1 in the legacy layout), no
// entries, the parameters' layout.
void KeywordTree::createHeader(const TreeParameters& parameters) {
  putInt32(header_ + kRootAt, -1);
  putInt32(header_ + kReservedAt, -1);
  putInt32(header_ + kVersionAt, legacy_ ? -1 : kVersion);
  putInt32(header_ + kEntriesAt, 0);
  putInt32(header_ + kKeyLengthAt, parameters.keyLength);
  putInt32(header_ + kOrderAt, parameters.order);
  putInt32(header_ + kMinFillAt, std::min(parameters.order, parameters.minimumFill));
  putInt32(header_ + kReserved2At, -1);
  putInt32(header_ + 32, 0);
  putInt32(header_ + kFlagsAt, 0);
  takeLayout(parameters.keyLength, parameters.order, false);
}

// Reads the header at the header offset. A block without version 512 holds a
// legacy header, and so does one too close to the end of the file to hold 40
// bytes: the root word is the first word in both layouts.
void KeywordTree::readHeader() {
  if (headerOffset_ < 0)
    file_.fail(FileError::Kind::Seek);
  // A read fails, transferring nothing, when the range passes the end.
  if (!legacy_ && file_.readAt(headerOffset_, header_, kHeaderSize)) {
    if (getInt32(header_ + kVersionAt) != kVersion)
      legacy_ = true;
  } else {
    file_.readOrThrow(headerOffset_, header_, 4);
    legacy_ = true;
  }
  if (legacy_) {
    putInt32(header_ + kVersionAt, -1);
    putInt32(header_ + kEntriesAt, 0);
  }
}

void KeywordTree::writeHeader() {
  file_.writeOrThrow(headerOffset_, header_, legacy_ ? 4 : kHeaderSize);
  headerChanged_ = false;
}

void KeywordTree::takeLayout(int keyLength, int order, bool binaryKeys) {
  if (keyLength < 1 || keyLength > kMaxKeyLength || order < 1 || order > kMaxOrder) {
    throw InternalError(
        formatMessage("[BADTREE] Bad tree header: key length %ld, order %ld", keyLength, order));
  }
  keyLength_ = keyLength;
  order_ = order;
  binaryKeys_ = binaryKeys;
  textKeys16_ = keyLength == folded_key::FoldedKey::kLength && !binaryKeys;
  nodeSize_ = 16 * order + 8 + 2 * order * keyLength;
}

std::int32_t KeywordTree::root() const {
  return getInt32(header_ + kRootAt);
}

std::int32_t KeywordTree::entries() const {
  return getInt32(header_ + kEntriesAt);
}

void KeywordTree::setRoot(std::int32_t root) {
  putInt32(header_ + kRootAt, root);
  writeHeader();
}

void KeywordTree::saveHeader() {
  if (headerChanged_ && !legacy_)
    writeHeader();
  headerChanged_ = false;
}

void KeywordTree::close() {
  if (closed_)
    return;
  closed_ = true;
  saveHeader();
  if (!file_.flush())
    file_.fail(FileError::Kind::Write);
}

bool KeywordTree::find(std::string_view key, std::int32_t& value, std::string* storedKey) {
  setKey(key);
  value = -1;
  path_.valid = false;
  path_.depth = 0;
  std::int32_t offset = root();
  for (int depth = 0; offset != -1; ++depth) {
    const unsigned char* node = readNode(offset, depth);
    const int pos = lowerBound(node);
    if (pos < countOf(node) && equalsKey(keyOf(node, pos))) {
      value = valueOf(node, pos);
      if (storedKey != nullptr) {
        const auto* stored = reinterpret_cast<const char*>(keyOf(node, pos));
        const std::size_t length =
            binaryKeys_
                ? static_cast<std::size_t>(keyLength_)
                : static_cast<std::size_t>(std::find(stored, stored + keyLength_, '\0') - stored);
        storedKey->assign(stored, length);
      }
      return true;
    }
    path_.offsets[depth] = offset;
    path_.positions[depth] = pos;
    path_.depth = depth + 1;
    offset = childOf(node, pos);
  }
  // The way down to where the key belongs: an insert of this key that follows
  // before the tree changes takes it instead of descending again.
  path_.valid = true;
  return false;
}

bool KeywordTree::insert(std::string_view key, std::int32_t value) {
  if (!path_.valid || !sameKey(key)) {
    std::int32_t present;
    if (find(key, present))
      return false;
  }
  path_.valid = false;
  if (work_.empty()) {  // the first insertion: the buffers that change nodes
    rootNode_.resize(static_cast<std::size_t>(nodeSize_));
    work_.resize(static_cast<std::size_t>(nodeSize_));
    splitNode_.resize(static_cast<std::size_t>(nodeSize_));
  }
  // Below the leaf the key becomes the pending entry. Each level up puts it
  // into its node, or splits the full node and hands its median up.
  copyKey(pendingKey_.data(), key_.data(), key_.size());
  pendingValue_ = value;
  pendingRight_ = -1;
  bool pending = true;
  for (int depth = path_.depth - 1; pending && depth >= 0; --depth) {
    const std::int32_t offset = path_.offsets[depth];
    const int pos = path_.positions[depth];
    unsigned char* node = work_.data();
    std::memcpy(node, readNode(offset, depth), static_cast<std::size_t>(nodeSize_));
    if (countOf(node) < 2 * order_) {
      insertPending(node, pos);
      writeNode(offset, node);
      pending = false;
    } else {
      splitNode(offset, pos);
    }
  }
  if (pending) {
    unsigned char* node = rootNode_.data();
    freshNode(node);
    setCount(node, 1);
    std::memcpy(keyOf(node, 0), pendingKey_.data(), static_cast<std::size_t>(keyLength_));
    setValue(node, 0, pendingValue_);
    setChild(node, 0, root());
    setChild(node, 1, pendingRight_);
    const std::int32_t offset = file_.allocate(nodeSize_);
    writeNode(offset, node);
    setRoot(offset);
  }
  putInt32(header_ + kEntriesAt, entries() + 1);
  headerChanged_ = true;
  return true;
}

// Puts the pending entry at pos of a node that has room: keys and values from
// pos and children from pos + 1 move up one place.
void KeywordTree::insertPending(unsigned char* node, int pos) {
  const int count = countOf(node);
  const auto keyBytes = static_cast<std::size_t>(keyLength_);
  std::memmove(keyOf(node, pos + 1), keyOf(node, pos),
               keyBytes * static_cast<std::size_t>(count - pos));
  std::memmove(node + 8 * order_ + 8 + 4 * (pos + 1), node + 8 * order_ + 8 + 4 * pos,
               4 * static_cast<std::size_t>(count - pos));
  std::memmove(node + 4 + 4 * (pos + 2), node + 4 + 4 * (pos + 1),
               4 * static_cast<std::size_t>(count - pos));
  copyKey(keyOf(node, pos), pendingKey_.data(), keyBytes);
  setValue(node, pos, pendingValue_);
  setChild(node, pos + 1, pendingRight_);
  setCount(node, count + 1);
}

// Splits the full node B at offset (2M keys, in work_) while the pending entry
// belongs at pos. B keeps the M smallest of the 2M + 1 keys, the median becomes
// the pending entry, and a new node N (in splitNode_) gets the M largest; the
// pending right child becomes N's offset.
void KeywordTree::splitNode(std::int32_t offset, int pos) {
  const int m = order_;
  unsigned char* b = work_.data();
  unsigned char* n = splitNode_.data();
  const auto keyBytes = static_cast<std::size_t>(keyLength_);
  freshNode(n);
  auto moveEntries = [&](int from, int to, int count) {
    std::memcpy(keyOf(n, to), keyOf(b, from), keyBytes * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      setValue(n, to + i, valueOf(b, from + i));
  };
  auto moveChildren = [&](int from, int to, int count) {
    for (int i = 0; i < count; ++i)
      setChild(n, to + i, childOf(b, from + i));
  };
  if (pos < m) {
    moveEntries(m, 0, m);
    moveChildren(m, 0, m + 1);
    setCount(n, m);
    setCount(b, m);
    insertPending(b, pos);
    std::memcpy(pendingKey_.data(), keyOf(b, m), keyBytes);
    pendingValue_ = valueOf(b, m);
    setCount(b, m);
  } else if (pos == m) {
    moveEntries(m, 0, m);
    moveChildren(m + 1, 1, m);
    setChild(n, 0, pendingRight_);
    setCount(n, m);
    setCount(b, m);
  } else {
    const std::int32_t medianValue = valueOf(b, m);
    moveEntries(m + 1, 0, m - 1);
    moveChildren(m + 1, 0, m);
    setCount(n, m - 1);
    setCount(b, m);
    insertPending(n, pos - m - 1);  // the entry that was pending goes into N
    std::memcpy(pendingKey_.data(), keyOf(b, m), keyBytes);
    pendingValue_ = medianValue;
  }
  clearUnusedSlots(b);
  const std::int32_t right = file_.allocate(nodeSize_);
  writeNode(right, n);
  pendingRight_ = right;
  writeNode(offset, b);
}

// The first index whose key is not less than the sought key (count if none).
int KeywordTree::lowerBound(const unsigned char* node) const {
  const unsigned char* keys = keyOf(node, 0);
  const int count = countOf(node);
  if (folded_) {
    return lowerBoundIn(keys, count, keyLength_, [this](const unsigned char* stored) {
      return probe_.storedVsThis(stored);
    });
  }
  return lowerBoundIn(keys, count, keyLength_, [this](const unsigned char* stored) {
    return compareKeysNoCase(reinterpret_cast<const char*>(stored),
                             reinterpret_cast<const char*>(key_.data()), keyLength_);
  });
}

// Reads a node through the cache and checks what the algorithms rely on: a
// count of 1 to 2M keys, and a depth no real tree reaches. The image stays
// valid until the next node is read or written.
const unsigned char* KeywordTree::readNode(std::int32_t offset, int depth) {
  if (depth >= kMaxDepth) {
    throw InternalError(formatMessage("[TREELOOP] Tree loops at node %ld", offset, 0));
  }
  const unsigned char* node = cache_->read(offset);
  if (node == nullptr)
    file_.fail(FileError::Kind::Read);
  const std::int32_t count = countOf(node);
  if (count < 1 || count > 2 * order_) {
    throw InternalError(formatMessage("[BADNODE] Bad node at %ld: count %ld (should be 1 to %ld)",
                                      offset, count, 2 * order_));
  }
  return node;
}

void KeywordTree::writeNode(std::int32_t offset, const unsigned char* node) {
  path_.valid = false;
  if (!cache_->write(offset, node))
    file_.fail(FileError::Kind::Write);
}

void KeywordTree::freshNode(unsigned char* node) const {
  std::memset(node, 0, static_cast<std::size_t>(nodeSize_));
  for (int i = 0; i <= 2 * order_; ++i)
    setChild(node, i, -1);
}

void KeywordTree::clearUnusedSlots(unsigned char* node) const {
  const int count = countOf(node);
  for (int i = count; i < 2 * order_; ++i)
    setValue(node, i, 0);
  for (int i = count + 1; i <= 2 * order_; ++i)
    setChild(node, i, -1);
  std::memset(keyOf(node, count), 0,
              static_cast<std::size_t>(keyLength_) * static_cast<std::size_t>(2 * order_ - count));
}

// A key slot from a key: text keys stop at a zero byte or after keyLength
// characters and are padded with zero bytes; binary keys are copied raw.
void KeywordTree::copyKey(unsigned char* slot, const unsigned char* key,
                          std::size_t available) const {
  if (textKeys16_) {
    const folded_key::KeyWords words =
        folded_key::keyWords(std::string_view(reinterpret_cast<const char*>(key), available));
    folded_key::store(slot, words.first);
    folded_key::store(slot + 8, words.second);
    return;
  }
  std::size_t length = std::min(available, static_cast<std::size_t>(keyLength_));
  if (!binaryKeys_) {
    length = static_cast<std::size_t>(std::find(key, key + length, 0) - key);
  }
  std::memmove(slot, key, length);
  std::memset(slot + length, 0, static_cast<std::size_t>(keyLength_) - length);
}

// The sought key as a key slot, and, for 16-byte text keys, folded once for
// the word-wise comparison.
void KeywordTree::setKey(std::string_view key) {
  copyKey(key_.data(), reinterpret_cast<const unsigned char*>(key.data()), key.size());
  folded_ = textKeys16_;
  if (folded_)
    probe_ = folded_key::FoldedKey(key_.data());
}

// True when key makes the same key slot as the sought key.
bool KeywordTree::sameKey(std::string_view key) const {
  if (textKeys16_) {
    return folded_key::keyWords(key) ==
           folded_key::KeyWords{folded_key::load(key_.data()), folded_key::load(key_.data() + 8)};
  }
  const auto length = static_cast<std::size_t>(keyLength_);
  const auto* bytes = reinterpret_cast<const unsigned char*>(key.data());
  std::size_t n = std::min(key.size(), length);
  if (!binaryKeys_)
    n = static_cast<std::size_t>(std::find(bytes, bytes + n, 0) - bytes);
  if (std::memcmp(bytes, key_.data(), n) != 0)
    return false;
  return std::all_of(key_.begin() + static_cast<std::ptrdiff_t>(n), key_.end(),
                     [](unsigned char c) { return c == 0; });
}

bool KeywordTree::equalsKey(const unsigned char* stored) const {
  if (folded_)
    return probe_.storedVsThis(stored) == 0;
  return compareKeysNoCase(reinterpret_cast<const char*>(key_.data()),
                           reinterpret_cast<const char*>(stored), keyLength_) == 0;
}

std::int32_t KeywordTree::countOf(const unsigned char* node) const {
  return getInt32(node);
}

void KeywordTree::setCount(unsigned char* node, std::int32_t count) const {
  putInt32(node, count);
}

std::int32_t KeywordTree::childOf(const unsigned char* node, int i) const {
  return getInt32(node + 4 + 4 * i);
}

void KeywordTree::setChild(unsigned char* node, int i, std::int32_t child) const {
  putInt32(node + 4 + 4 * i, child);
}

std::int32_t KeywordTree::valueOf(const unsigned char* node, int i) const {
  return getInt32(node + 8 * order_ + 8 + 4 * i);
}

void KeywordTree::setValue(unsigned char* node, int i, std::int32_t value) const {
  putInt32(node + 8 * order_ + 8 + 4 * i, value);
}

unsigned char* KeywordTree::keyOf(unsigned char* node, int i) const {
  return node + 16 * order_ + 8 + static_cast<std::ptrdiff_t>(keyLength_) * i;
}

const unsigned char* KeywordTree::keyOf(const unsigned char* node, int i) const {
  return node + 16 * order_ + 8 + static_cast<std::ptrdiff_t>(keyLength_) * i;
}
