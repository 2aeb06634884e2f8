// keyword_tree: a B-tree inside a FileManager file that maps a key of at most
// keyLength characters to one int32 value.
//
// The tree's header is the data of a block of the file (by default the file's
// first block, FileManager::start()). Numbers are little-endian int32; offsets
// are data offsets as FileManager::allocate returns them; -1 means "none".
//
// TreeHeader, 40 bytes:
//      0 root       offset of the root node; -1 while the tree is empty
//      4 reserved   -1
//      8 version    512
//     12 entries    number of keys in the tree
//     16 keyLength  bytes per key slot (16)
//     20 order      M: a node holds at most 2M keys (10)
//     24 minFill    min(order, minimum fill) (10); not used by any operation
//     28 reserved   -1
//     32 unused     written as 0 by this tree, never read
//     36 flags      bit 0: binary keys (raw bytes, compared over all keyLength bytes)
//
// TreeNode, nodeSize = 16M + 8 + 2M x keyLength bytes (488 for M = 10, keyLength 16):
//      0        count          keys in the node, 1 to 2M
//      4        child[2M + 1]  child[i] leads to the keys below key[i], child[count]
//                              to those above key[count - 1]; -1 in a leaf
//      8M + 8   value[2M]      value of key[i]
//     16M + 8   key[2M]        keyLength bytes each, ascending under the comparator;
//                              a text key is cut to keyLength and padded with zero bytes
//
// Only key/value[0..count-1] and child[0..count] mean anything. This tree
// leaves the other slots clean: zero key bytes, value 0, child -1.
//
// Legacy layout: the header is a single int32, the root offset (a file whose
// header block does not hold version 512 is read this way; a new legacy tree
// gets a 4-byte block for it).
//
// Invariants: all leaves lie at the same depth; every node but the root holds
// at least M keys; the tree never shrinks. A node that splits keeps the M
// smallest of its 2M + 1 keys, sends the median up and moves the M largest to a
// new node on its right.
//
// Writing: nodes are written the moment they change; the header when the root
// changes and, when entries has changed since, on close(). A tree that was only
// searched writes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "index/folded_key.h"

class FileManager;
class NodeCache;

// The tree's comparator: at most n characters without regard to the case of
// ASCII letters (A-Z fold to a-z; nothing else changes): the first folded
// difference, as unsigned bytes, or 0 at the first position where both are
// zero. Binary keys too are compared so.
int compareKeysNoCase(const char* a, const char* b, int n);

// The layout of a new tree (an existing tree's header gives its own). The
// index uses the defaults; smaller shapes and the legacy layout serve the
// tests of the reader, which accepts them.
struct TreeParameters {
  int cacheSlots = 10;
  int keyLength = 16;
  bool legacyLayout = false;
  int order = 10;
  int minimumFill = 10;
};

class KeywordTree {
 public:
  static constexpr std::int32_t kVersion = 512;
  static constexpr std::int32_t kHeaderSize = 40;

  // Opens the tree whose header is the file's first block, or creates one
  // there when the file has no block yet (see TreeParameters). On a read-only file without any
  // block the tree is simply empty and nothing is written.
  KeywordTree(FileManager& file, const TreeParameters& parameters = {});
  // close(), swallowing errors.
  virtual ~KeywordTree();
  KeywordTree(const KeywordTree&) = delete;
  KeywordTree& operator=(const KeywordTree&) = delete;

  // True when an equal key is present: value is then its value and, when
  // storedKey is given, the stored key text. When absent: false, value -1.
  bool find(std::string_view key, std::int32_t& value, std::string* storedKey = nullptr);
  // True when the key was added; false when an equal key is present (the tree
  // is then unchanged). Right after a find() of the same key that failed,
  // insert() takes the way down that find() went.
  bool insert(std::string_view key, std::int32_t value);

  // Writes the header if entries changed since it was last written.
  void saveHeader();
  // saveHeader(), then flushes the file. Later calls do nothing.
  void close();

  std::int32_t root() const;
  std::int32_t entries() const;
  std::int32_t headerOffset() const { return headerOffset_; }
  int keyLength() const { return keyLength_; }
  int order() const { return order_; }
  bool binaryKeys() const { return binaryKeys_; }
  bool legacyLayout() const { return legacy_; }
  std::int32_t nodeSize() const { return nodeSize_; }

 private:
  // No tree that fits in a file of int32 offsets is this deep: reaching it
  // means the child offsets lead in a circle.
  static constexpr int kMaxDepth = 64;

  // The nodes (and the positions in them) that the last find() went through
  // without finding its key: where an insert() of that key goes.
  struct Path {
    bool valid = false;
    int depth = 0;
    std::int32_t offsets[kMaxDepth];
    int positions[kMaxDepth];
  };

  void createHeader(const TreeParameters& parameters);
  void readHeader();
  void writeHeader();
  void takeLayout(int keyLength, int order, bool binaryKeys);
  void setRoot(std::int32_t root);

  void splitNode(std::int32_t offset, int pos);
  void insertPending(unsigned char* node, int pos);
  int lowerBound(const unsigned char* node) const;

  const unsigned char* readNode(std::int32_t offset, int depth);
  void writeNode(std::int32_t offset, const unsigned char* node);
  void freshNode(unsigned char* node) const;
  void clearUnusedSlots(unsigned char* node) const;
  void copyKey(unsigned char* slot, const unsigned char* key, std::size_t available) const;

  // The sought key: set, and compared with the stored keys of the nodes.
  void setKey(std::string_view key);
  bool sameKey(std::string_view key) const;
  bool equalsKey(const unsigned char* stored) const;

  // Node fields.
  std::int32_t countOf(const unsigned char* node) const;
  void setCount(unsigned char* node, std::int32_t count) const;
  std::int32_t childOf(const unsigned char* node, int i) const;
  void setChild(unsigned char* node, int i, std::int32_t child) const;
  std::int32_t valueOf(const unsigned char* node, int i) const;
  void setValue(unsigned char* node, int i, std::int32_t value) const;
  unsigned char* keyOf(unsigned char* node, int i) const;
  const unsigned char* keyOf(const unsigned char* node, int i) const;

  FileManager& file_;  // not owned: its owner closes it after the tree
  unsigned char header_[kHeaderSize] = {};
  std::int32_t headerOffset_ = -1;
  bool legacy_ = false;
  bool headerChanged_ = false;
  bool closed_ = false;
  int keyLength_ = 0;
  int order_ = 0;
  bool binaryKeys_ = false;
  bool textKeys16_ = false;  // 16-byte text keys: slots made word-wise
  std::int32_t nodeSize_ = 0;
  std::unique_ptr<NodeCache> cache_;
  // Made by the first insert (a tree that is only searched needs none).
  std::vector<unsigned char> rootNode_;   // builds a new root
  std::vector<unsigned char> work_;       // the node being worked on
  std::vector<unsigned char> splitNode_;  // the new right node of a split
  std::vector<unsigned char> key_;        // the sought key, as a key slot
  bool folded_ = false;                   // probe_ holds key_, folded
  folded_key::FoldedKey probe_;
  Path path_;
  std::vector<unsigned char> pendingKey_;
  std::int32_t pendingValue_ = -1;
  std::int32_t pendingRight_ = -1;
};
