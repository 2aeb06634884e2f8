// index_file: the keyword index of one directory listing.
//
// An index file is one FileManager file (file_manager.h) holding one KeywordTree
// (keyword_tree.h): the key is a word (its first 16 characters, ASCII case
// ignored), the value the offset of the word's occurrence chain. FORMAT.md
// draws the whole file. An occurrence chain is a list of 12-byte blocks:
//
//   OccurrenceNode (the data of a block of 8 bytes, length word 12)
//      0 next    offset of the next node; -1 at the end
//      4 record  record number of the listing record holding the word
//
// The chain head holds the word's first occurrence and never moves; every
// later occurrence is linked in right behind the head, so a walk gives the
// first occurrence, then the others from the newest back to the second.
//
// The indexer and the search open an index identically (tree: 10 cache slots,
// key length 16, order 10, minimum fill 10, compareKeysNoCase). Build opens or
// creates the file for update; Search opens it read-only and writes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "index/binary_file.h"
#include "index/distinct_records.h"
#include "index/index_path.h"
#include "index/word_map.h"

class ConsoleLog;
class FileManager;
class KeywordTree;
class OpenFolders;

// Opening modes of an index file.
enum class IndexMode { Build, Search };

class IndexFile {
 public:
  // Build: open-or-create for update (the indexer passes the ".$$$" that its
  // build lock has just emptied, so the tree starts anew); Search: open an
  // existing file read-only.
  // Paths are DOS paths. A Build file that cannot be created raises FileError
  // (kind 3) "<path> cannot be created." ("<path> cannot be opened." when a file
  // exists but cannot be opened for update; it is left untouched); a Search file
  // that cannot be opened raises FileError (kind 2) "[READERR] Read error".
  // Damaged files raise the errors of FileManager and KeywordTree.
  // cachePages bounds the file's page cache (4 KiB pages; tests make it small).
  IndexFile(const std::string& path, IndexMode mode,
            std::size_t cachePages = BinaryFile::kDefaultCachePages);
  // Opens the index at path for searching, like IndexFile(path, Search);
  // nullptr when no index is there (nothing, or no regular file, under the
  // path). Any other failure to open it raises FileError "[READERR] Read error".
  // An index in a folder that `folders` holds is opened from there.
  static std::unique_ptr<IndexFile> openForSearch(const std::string& path,
                                                  const OpenFolders* folders = nullptr);
  // Closes if still open, swallowing errors.
  ~IndexFile();
  IndexFile(const IndexFile&) = delete;
  IndexFile& operator=(const IndexFile&) = delete;

  // The tree first (its header is written if it changed), then the file (the
  // page cache is flushed); FileError "[WRITEERR] Write error" when a write
  // failed. Later calls do nothing.
  void close();

  // Records one occurrence of word in record: a new 12-byte chain node, linked
  // behind the word's chain head (the word is inserted when new). Writes " +"
  // and the word (new word) or " -" and the word to consoleLog(), no line end.
  void addOccurrence(std::string_view word, std::int32_t record);

  // The distinct record numbers of the word's chain, in chain order; empty
  // when the word is not in the index. A chain that loops raises
  // InternalError, one that leaves the file FileError.
  void readOccurrences(std::string_view word, std::vector<std::int32_t>& records);

  // The same for the chain whose first node is at head (-1: none).
  void readChain(std::int32_t head, std::vector<std::int32_t>& records);

  // The offset of the word's first chain node, -1 when the word is not in
  // the index: a look-up in the tree, without the walk of its chain.
  std::int32_t chainHead(std::string_view word);

  // Build from an empty tree: the word map, which then holds every word of the
  // tree unless it filled up (WordMap::kMaxWords); nullptr when it may miss
  // one. Still there after close().
  const WordMap* completeWordMap() const;

  // Writes everything out (the tree header included) and asks the operating
  // system to put the file on the disk; after close() it syncs the closed
  // file by its path. True on success.
  bool sync();

 private:
  IndexFile(const std::string& path, IndexMode mode, std::unique_ptr<FileManager> file);

  void writeHeads();
  void note(std::string_view sign, std::string_view word);

  std::string path_;
  std::unique_ptr<FileManager> file_;
  std::unique_ptr<KeywordTree> tree_;
  bool useWordMap_ = false;
  bool startedEmpty_ = false;  // the tree had no word when the file was opened
  bool headsPending_ = false;  // some chain head's next is only in words_
  WordMap words_;
  DistinctRecords seen_;
  ConsoleLog& log_;  // not owned: the process-wide progress stream
};
