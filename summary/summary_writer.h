// summary_writer: writes the listing summary, INDEXES\SUMMARY.DAT.
//
// The summary lets a search pass over a listing whose index cannot hold a hit
// without opening it. For each listing indexed by this program it keeps a slot
// (the listing's name and the identity of its .NDX file when it was recorded)
// and, per word, the set of slots whose index holds the word. A search trusts
// a slot only while the .NDX under that name has exactly the recorded identity
// (summary_format.h, FileIdentity); anything else means "open the index".
//
// All numbers are little-endian. Offsets are byte positions from the start of
// the file; the file stays below 4 GiB.
//
//       0 +------------------------------------------------+
//         | magic       uint32  0x4D55535A ("ZSUM")        |
//       4 | version     uint32  1                          |
//       8 | slotCount   uint32  S                          |
//      12 | liveCount   uint32  L: slots in use            |
//      16 | bucketBits  uint32  B: 2^B buckets of words    |
//      20 | wordCount   uint32  word entries in all        |
//      24 | fileSize    uint64  the length of the file     |
//      32 | reserved    24 zero bytes                      |
//      56 | frontHash   uint64  see below                  |
//      64 +------------------------------------------------+
//         | slot[S]           56 bytes each                |
//         +------------------------------------------------+
//         | nameOrder[L]      uint32: the slots in use,    |
//         |                   by name (bytes ascending)    |
//         +------------------------------------------------+
//         | bucketStart[2^B + 1]  uint32: where region b   |
//         |                   starts; the last = fileSize  |
//         +------------------------------------------------+ <- bucketStart[0]
//         | region 0: word entries | regionHash uint64     |
//         | region 1: ...          | regionHash uint64     |
//         | ...                                            |
//         +------------------------------------------------+ <- fileSize
//
//   slot (56 bytes)
//      0  name          16 bytes  the listing name, zero-padded; all zero: a
//                                 free slot (its listing was recorded again
//                                 in another slot)
//     16  device        uint64    -+
//     24  inode         uint64     | the identity of INDEXES\<d>\<name>.NDX
//     32  size          uint64     | when its words were read
//     40  ctimeSeconds  int64      | (status-change time)
//     48  ctimeNanos    uint32    -+
//     52  reserved      uint32    0
//
//   word entry (variable length), in ascending hash order over all regions
//      0  hash          uint64    summary_format::wordHash of the word
//      8  length/kind   varint    payload length << 1 | kind
//         payload       kind 0: the slots, ascending, as varints: the first
//                       slot, then each distance to the previous less one;
//                       kind 1: a bitmap, bit s % 8 of byte s / 8 for slot s
//
// A word's region is bucket hash >> (64 - B) (region 0 when B is 0). A
// region's entries are followed by regionHash = bytesHash of the entries.
// frontHash = bytesHash(bytes 64 .. bucketStart[0], seed = bytesHash(bytes
// 0 .. 55)). A slot number in an entry may name a free slot: such numbers are
// dead weight until the writer compacts the slots (when free slots outnumber
// the used ones), and no reader ever asks for them.
//
// Example: two listings, QL000001 holding MODEM and ZIP, QL000002 holding
// ZIP; one bucket (B = 0). Front: 64 + 2 x 56 + 2 x 4 + 2 x 4 = 192 bytes;
// then the entries in hash order, MODEM: hash 02 00 (a list: slot 0) and ZIP:
// hash 03 03 (a bitmap of one byte: slots 0 and 1, shorter than the list
// 00 00), and the region's hash; fileSize 192 + 10 + 10 + 8 = 220.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "summary/listing_words.h"

class SummaryFile;

struct SummaryListing {
  std::string name;  // a plain listing name of at most 16 bytes
  ListingWords words;
};

enum class SummaryWrite { Written, OldDamaged, WriteFailed };

// Writes to the empty file open at fd a summary holding every listing of `old`
// (may be nullptr) that `listings` does not name again, and `listings` (when a
// name appears twice, the later one counts). OldDamaged: a region of `old`
// did not check out (the file at fd is then incomplete; write again without
// `old`). Names longer than 16 bytes are left out.
SummaryWrite writeSummary(int fd, const SummaryFile* old, std::vector<SummaryListing> listings);
// As above, with the listings of `additions` between those of `old` and
// `listings`, a later file winning over an earlier one for a name: a summary
// and its additions merged in one pass, with memory for the slots and one
// region of each file, not for their words. The summary is written at byte
// `offset` of the file (its offsets still count from its own first byte, as
// in a part of the log, summary_store.h).
SummaryWrite writeSummary(int fd, const SummaryFile* old,
                          const std::vector<const SummaryFile*>& additions,
                          std::vector<SummaryListing> listings, std::uint64_t offset = 0);

// Every listing of a summary with the hashes of its words (in no order);
// nothing when a region is damaged.
std::optional<std::vector<SummaryListing>> readListings(const SummaryFile& file);
