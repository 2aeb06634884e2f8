// listing_words: what the summary records of one index file: the file's
// identity and the hashes of every key of its tree.
//
// The file is read through one descriptor: its identity (fstat) before and
// after the read must agree, so the words always belong to the file the
// identity names, whatever replaces the file under its name meanwhile.
//
// Only a file that a search would open and descend without any error is
// recorded, so that skipping it can never hide an error: a file header with
// node size 266 and `end` equal to the file's length, the free-space node at 12
// with its magic and an empty ring (as the indexer leaves it), a tree header
// of version 512 with 16-byte text keys and order 10, and every tree node
// inside the file with 1 to 20 keys, no deeper than 64 levels. Anything else
// (an older or hand-made file, damage, a file over kMaxFileSize) gives no
// record: searches open such a file as they always do.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "summary/summary_format.h"

class WordMap;

struct ListingWords {
  summary_format::FileIdentity identity;
  std::vector<std::uint64_t> hashes;  // one per key of the tree, in no order
};

// Index files larger than this are not read whole into memory and are not
// summarised (a search opens them; opening is cheap next to their size).
inline constexpr std::uint64_t kMaxSummarisedFileSize = 64ull << 20;

// The record of the index file at `linuxPath`, or nothing (see above).
std::optional<ListingWords> readListingWords(const std::string& linuxPath);

// The identity of the file at `linuxPath` (stat, following links), or nothing
// when there is no regular file. With a folder descriptor, the path is
// looked up from that folder (fstatat; one step instead of one a component).
std::optional<summary_format::FileIdentity> fileIdentity(const std::string& linuxPath);
std::optional<summary_format::FileIdentity> fileIdentity(int folderFd, const char* path);

// The identity of the index file open at fd (fstat), or nothing when it is no
// regular file, is empty, or is larger than kMaxSummarisedFileSize (as
// readListingWords).
std::optional<summary_format::FileIdentity> openFileIdentity(int fd);

// The hashes of the words of a word map (an index build's map that holds every
// key of its tree: IndexFile::completeWordMap), as readListingWords gives them
// for the finished file, without reading it.
std::vector<std::uint64_t> wordMapHashes(const WordMap& words);
