/*
 * Checks an index file's bytes against the layout its writer keeps, without using the writer's
 * code. Checker reads the file header, then the free-space ring, then the tree header, then walks
 * the tree and each key's chain. Every block and free range it meets is recorded as an extent, and
 * checkBlocks sorts those extents at the end to find overlaps and, when the ring is empty, gaps.
 * The first violation throws a Violation, which the public entry points turn into
 * IndexCheck::problem, so counts gathered before it stay in the result. A visitor hears of each
 * structure as it is reached, the headers before their values are checked.
 */
#include "index/index_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "index/coding.h"
#include "index/keyword_tree.h"
#include "kstbase/dos_path.h"
#include "kstbase/fd_io.h"

namespace {

struct Violation {
  std::string message;
};

// Always at least four hex digits; a negative value shows its 32-bit unsigned pattern.
std::string hex(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(value));
  return text;
}

class Checker {
 public:
  // bytes_ points into the caller's string, which must outlive the Checker; with no visitor the
  // callbacks go to silent_, whose defaults do nothing.
  Checker(const std::string& bytes, IndexVisitor* visitor, IndexCheck& result)
      : bytes_(reinterpret_cast<const unsigned char*>(bytes.data())),
        size_(static_cast<std::int64_t>(bytes.size())),
        visitor_(visitor != nullptr ? *visitor : silent_),
        result_(result) {}

  // The order matters: checkFileHeader sets firstBlock_ for the ring, checkTreeHeader sets
  // nodeSize_ for walkNode, and checkBlocks needs every extent. A root that is itself a leaf gives
  // depth 1; an empty tree leaves depth and nodes at 0.
  void run() {
    checkFileHeader();
    checkRing();
    checkTreeHeader();
    if (tree_.root != -1) {
      int leafDepth = -1;
      walkNode(tree_.root, 0, true, leafDepth);
      result_.depth = leafDepth + 1;
    }
    // Legacy headers carry no entries count, so only version-512 trees are compared.
    if (!tree_.legacy && tree_.entries != result_.words) {
      fail("tree header: entries " + std::to_string(tree_.entries) + ", but the tree holds " +
           std::to_string(result_.words) + " keys");
    }
    checkBlocks();
  }

  // The file header and the free-space ring alone, for a block file that holds
  // no tree: the ring's nodes and ranges must not overlap one another.
  void runFreeSpace() {
    // Must be set before checkFileHeader, which then lets end lie past the file's length.
    blocksWritten_ = false;
    checkFileHeader();
    checkRing();
    // No tree blocks are claimed here, so the gap check would fail wrongly; only overlaps are
    // tested.
    ringEmpty_ = false;  // the blocks are unknown: no coverage to check
    checkBlocks();
  }

 private:
  struct Extent {
    std::int64_t from, to;  // [from, to)
    std::string what;
  };

  [[noreturn]] void fail(const std::string& message) { throw Violation{message}; }

  // 64-bit operands keep offset + length from overflowing for 32-bit inputs.
  bool inFile(std::int64_t offset, std::int64_t length) const {
    return offset >= 0 && length >= 0 && offset + length <= size_;
  }

  // No bounds check: callers first establish the range with inFile or the end checks.
  std::int32_t word(std::int64_t offset) const {
    return getInt32(bytes_ + static_cast<std::size_t>(offset));
  }

  void checkFileHeader() {
    if (size_ < 12)
      fail("file is " + std::to_string(size_) + " bytes, shorter than its header");
    header_.fileSize = size_;
    header_.start = word(0);
    header_.end = word(4);
    header_.nodeSize = word(8);
    visitor_.fileHeader(header_);
    if (header_.nodeSize != 266 && header_.nodeSize != 90) {
      fail("file header: nodeSize " + std::to_string(header_.nodeSize) + " is neither 266 nor 90");
    }
    // The first byte after the header and the node at 12, e.g. 12 + 266 = 278.
    firstBlock_ = 12 + header_.nodeSize;
    if (header_.end < firstBlock_ || (blocksWritten_ && header_.end > size_)) {
      fail("file header: end " + std::to_string(header_.end) + " outside " +
           std::to_string(firstBlock_) + ".." + std::to_string(size_));
    }
  }

  // Follows next from 12 until it comes back to 12; the seen set stops a ring that never returns.
  // The node at 12 lies before firstBlock_, so only other nodes become extents.
  void checkRing() {
    const bool wide = header_.nodeSize == 266;
    const std::int32_t capacity = wide ? 32 : 10;
    const std::int32_t magic = wide ? 0x1235 : 0x1234;
    const int spaceAt = wide ? 130 : 42;
    std::unordered_set<std::int32_t> seen;
    std::int32_t offset = 12;
    do {
      const std::string where = "free-space node at " + std::to_string(offset);
      if (!seen.insert(offset).second)
        fail("free-space ring: " + where + " reached twice");
      if (offset != 12) {
        if (offset < firstBlock_ || std::int64_t{offset} + header_.nodeSize > header_.end) {
          fail("free-space ring: " + where + " lies outside the used area");
        }
        // A later node occupies a block from its length word on, rounded as allocate rounds: 266
        // gives (262 + 7) & ~3 = 268 bytes, 90 gives 92.
        extents_.push_back({offset, offset + ((header_.nodeSize - 4 + 7) & ~3), where});
      }
      if (!inFile(offset, header_.nodeSize))
        fail("free-space ring: " + where + " lies beyond the end of the file");
      RingNodeInfo node;
      node.offset = offset;
      node.magic = getUint16(bytes_ + offset);
      node.count = word(offset + (wide ? 258 : 82));
      node.next = word(offset + (wide ? 262 : 86));
      if (node.magic != magic)
        fail(where + ": magic " + hex(node.magic) + ", expected " + hex(magic));
      if (node.count < 0 || node.count > capacity) {
        fail(where + ": count " + std::to_string(node.count) + " outside 0.." +
             std::to_string(capacity));
      }
      // loc[] starts at byte 2 in both layouts; space[] at spaceAt.
      for (std::int32_t i = 0; i < node.count; ++i) {
        node.ranges.emplace_back(word(offset + 2 + 4 * i), word(offset + spaceAt + 4 * i));
      }
      visitor_.ringNode(node);
      checkRanges(node, where);
      // ringEmpty_ stays true only for node 12 alone with count 0.
      if (node.count > 0 || offset != 12)
        ringEmpty_ = false;
      offset = node.next;
    } while (offset != 12);
  }

  // A range needs at least its 4-byte length word. Since loc <= previousEnd fails, touching ranges
  // count as unmerged: 300+20 ends at 320, so a next range at 320 is rejected.
  void checkRanges(const RingNodeInfo& node, const std::string& where) {
    std::int64_t previousEnd = -1;
    for (const auto& [loc, space] : node.ranges) {
      const std::string range = "free range " + std::to_string(loc) + "+" + std::to_string(space);
      if (space < 4 || loc < firstBlock_ || std::int64_t{loc} + space > header_.end) {
        fail(where + ": " + range + " lies outside the used area");
      }
      if (loc <= previousEnd)
        fail(where + ": " + range + " is out of order or not merged");
      previousEnd = std::int64_t{loc} + space;
      extents_.push_back({loc, previousEnd, range});
    }
  }

  void checkTreeHeader() {
    if (header_.start == -1)
      fail("file header: start is -1, the file holds no tree");
    tree_.offset = header_.start;
    // The 8 bytes cover the block's length word and the root word.
    if (!inFile(std::int64_t{header_.start} - 4, 8)) {
      fail("tree header at " + std::to_string(header_.start) + " lies outside the file");
    }
    // Version 512 needs 40 bytes in the file and 512 at start + 8; anything else is read as a
    // legacy 4-byte header holding only the root, with fixed key length 16 and order 10.
    const bool legacy = !inFile(header_.start, 40) || word(header_.start + 8) != 512;
    tree_.legacy = legacy;
    tree_.root = word(header_.start);
    if (legacy) {
      tree_.version = -1;
      tree_.keyLength = 16;
      tree_.order = 10;
      tree_.minFill = 10;
    } else {
      tree_.version = 512;
      tree_.entries = word(header_.start + 12);
      tree_.keyLength = word(header_.start + 16);
      tree_.order = word(header_.start + 20);
      tree_.minFill = word(header_.start + 24);
      tree_.flags = word(header_.start + 36);
    }
    visitor_.treeHeader(tree_);
    if (tree_.keyLength < 1 || tree_.keyLength > 1024 || tree_.order < 1 || tree_.order > 1024) {
      fail("tree header: key length " + std::to_string(tree_.keyLength) + ", order " +
           std::to_string(tree_.order));
    }
    if (tree_.minFill < 1 || tree_.minFill > tree_.order) {
      fail("tree header: minFill " + std::to_string(tree_.minFill) + " outside 1..order");
    }
    // Count word, 2M + 1 child words, 2M value words, then 2M keys: order 10 with 16-byte keys
    // gives 160 + 8 + 320 = 488 bytes.
    nodeSize_ = 16 * tree_.order + 8 + 2 * tree_.order * tree_.keyLength;
    useBlock(header_.start, legacy ? 4 : 40, "tree header");
  }

  // Claims the block whose data starts at offset: its length word must fit n
  // data bytes, and no other structure may have reached it.
  void useBlock(std::int32_t offset, std::int32_t n, const std::string& what) {
    const std::string where = what + " at " + std::to_string(offset);
    // offset - 4 is the block's length word, which must also lie past the header and ring node.
    if (std::int64_t{offset} - 4 < firstBlock_ || std::int64_t{offset} + n > header_.end) {
      fail(where + " lies outside the used area");
    }
    if (!blocks_.insert(offset).second)
      fail(where + " reached twice");
    // The length allocate writes: (n + 7) & ~3, e.g. 8 → 12 and 40 → 44. One more word is accepted
    // because allocate absorbs a leftover of under 8 bytes from a free range.
    const std::int32_t expected = (n + 7) & ~3;
    const std::int32_t length = word(offset - 4);
    if (length != expected && length != expected + 4) {
      fail(where + ": length word " + std::to_string(length) + ", expected " +
           std::to_string(expected));
    }
    if (std::int64_t{offset} - 4 + length > header_.end)
      fail(where + " runs past end");
    extents_.push_back({offset - 4, std::int64_t{offset} - 4 + length, where});
  }

  // In-order walk of the subtree at offset: every key must follow the last one.
  void walkNode(std::int32_t offset, int depth, bool isRoot, int& leafDepth) {
    // Caps the recursion whatever the child pointers hold.
    if (depth >= 64)
      fail("tree deeper than 64 levels at node " + std::to_string(offset));
    useBlock(offset, nodeSize_, "tree node");
    ++result_.nodes;
    const unsigned char* node = bytes_ + offset;
    const std::string where = "tree node at " + std::to_string(offset);
    const std::int32_t count = getInt32(node);
    const int m = tree_.order;
    if (count < 1 || count > 2 * m) {
      fail(where + ": count " + std::to_string(count) + " outside 1.." + std::to_string(2 * m));
    }
    // Only the root may hold fewer than M keys.
    if (!isRoot && count < m) {
      fail(where + ": " + std::to_string(count) + " keys, fewer than " + std::to_string(m));
    }
    // The first child word decides the node's kind; every other child must agree.
    const bool leaf = getInt32(node + 4) == -1;
    for (int i = 0; i <= count; ++i) {
      if ((getInt32(node + 4 + 4 * i) == -1) != leaf) {
        fail(where + ": child " + std::to_string(i) + " breaks the node's leaf/inner kind");
      }
    }
    visitor_.treeNode(offset, depth, count, leaf);
    if (leaf) {
      if (leafDepth == -1)
        leafDepth = depth;
      if (leafDepth != depth) {
        fail(where + ": a leaf at depth " + std::to_string(depth) + ", another at " +
             std::to_string(leafDepth));
      }
    }
    // Child i comes before key i, so keys reach checkKey in ascending order.
    for (int i = 0; i <= count; ++i) {
      if (!leaf)
        walkNode(getInt32(node + 4 + 4 * i), depth + 1, false, leafDepth);
      if (i < count) {
        // Keys start at 16M + 8 and value words at 8M + 8, past the count and 2M + 1 child words.
        checkKey(node + 16 * m + 8 + tree_.keyLength * i, where);
        walkChain(getInt32(node + 8 * m + 8 + 4 * i));
      }
    }
  }

  void checkKey(const unsigned char* key, const std::string& where) {
    const auto n = static_cast<std::size_t>(tree_.keyLength);
    const auto* text = reinterpret_cast<const char*>(key);
    // With flags bit 0 set a key is all keyLength bytes; otherwise it ends at its first zero byte
    // and every byte after it must be zero.
    const std::size_t length = (tree_.flags & 1) != 0 ? n : strnlen(text, n);
    currentKey_.assign(text, length);
    if ((tree_.flags & 1) == 0 &&
        std::any_of(key + length, key + n, [](unsigned char c) { return c != 0; })) {
      fail(where + ": key \"" + printableKey(currentKey_) + "\" is not padded with zero bytes");
    }
    // The first key has nothing to follow; later ones compare all keyLength bytes with the
    // previous key.
    if (result_.words > 0 && compareKeysNoCase(previousKey_.data(), text, tree_.keyLength) >= 0) {
      fail(where + ": key \"" + printableKey(currentKey_) + "\" does not follow \"" +
           printableKey(std::string_view(previousKey_.data(), strnlen(previousKey_.data(), n))) +
           "\"");
    }
    previousKey_.assign(text, n);
    ++result_.words;
  }

  // Each chain block holds next then record; a chain that loops meets a block twice in useBlock.
  // records_ is reused for every key.
  void walkChain(std::int32_t head) {
    records_.clear();
    const std::string what = "chain node of \"" + printableKey(currentKey_) + "\"";
    for (std::int32_t offset = head; offset != -1;) {
      useBlock(offset, 8, what);
      records_.push_back(word(offset + 4));
      offset = word(offset);
    }
    result_.occurrences += static_cast<std::int64_t>(records_.size());
    visitor_.word(currentKey_, head, records_);
  }

  // After sorting by start, each extent is compared with the one before it. With an empty ring
  // each must begin where the last ended, e.g. 278..290 then 290..334, and the last must end at
  // end.
  void checkBlocks() {
    std::sort(extents_.begin(), extents_.end(),
              [](const Extent& a, const Extent& b) { return a.from < b.from; });
    std::int64_t covered = firstBlock_;
    for (std::size_t i = 0; i < extents_.size(); ++i) {
      const Extent& e = extents_[i];
      if (i > 0 && e.from < extents_[i - 1].to) {
        fail(e.what + " overlaps " + extents_[i - 1].what);
      }
      if (ringEmpty_ && e.from != covered) {
        fail("bytes " + std::to_string(covered) + ".." + std::to_string(e.from - 1) +
             " belong to no block");
      }
      covered = e.to;
    }
    if (ringEmpty_) {
      if (covered != header_.end) {
        fail("bytes " + std::to_string(covered) + ".." + std::to_string(header_.end - 1) +
             " belong to no block");
      }
      if (header_.end != size_) {
        fail("file header: end " + std::to_string(header_.end) + " is not the file length " +
             std::to_string(size_));
      }
    }
  }

  const unsigned char* bytes_;
  std::int64_t size_;
  IndexVisitor silent_;
  IndexVisitor& visitor_;
  IndexCheck& result_;
  IndexHeaderInfo header_;
  TreeHeaderInfo tree_;
  std::int32_t firstBlock_ = 0;
  std::int32_t nodeSize_ = 0;
  bool ringEmpty_ = true;
  bool blocksWritten_ = true;  // false: the data of blocks may lie beyond the file's end
  std::unordered_set<std::int32_t> blocks_;
  std::vector<Extent> extents_;
  std::string previousKey_;
  std::string currentKey_;
  std::vector<std::int32_t> records_;
};

}  // namespace

// Only a Violation is caught; words, nodes and other counts found before it stay in the result.
IndexCheck checkIndexBytes(const std::string& bytes, IndexVisitor* visitor) {
  IndexCheck result;
  try {
    Checker(bytes, visitor, result).run();
  } catch (const Violation& v) {
    result.problem = v.message;
  }
  return result;
}

namespace {

// The whole file, or the reason it cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes, IndexCheck& result) {
  // The path goes through resolveDosPath before it is opened.
  const int fd = ::open(resolveDosPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    result.problem = std::string("the file cannot be opened: ") + std::strerror(errno);
    return false;
  }
  readToEnd(fd, bytes);
  ::close(fd);
  return true;
}

}  // namespace

IndexCheck checkIndex(const std::string& path, IndexVisitor* visitor) {
  std::string bytes;
  IndexCheck result;
  if (!readWholeFile(path, bytes, result))
    return result;
  return checkIndexBytes(bytes, visitor);
}

IndexCheck checkFreeSpace(const std::string& path) {
  std::string bytes;
  IndexCheck result;
  if (!readWholeFile(path, bytes, result))
    return result;
  try {
    // No visitor: this check reports only a problem.
    Checker(bytes, nullptr, result).runFreeSpace();
  } catch (const Violation& v) {
    result.problem = v.message;
  }
  return result;
}

// E.g. the bytes a"b become a\x22b.
std::string printableKey(std::string_view key) {
  std::string out;
  for (unsigned char c : key) {
    if (c >= 32 && c < 127 && c != '\\' && c != '"') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out;
}
