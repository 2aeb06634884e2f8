// summary_store: the listing summary on the disk, beside the index folders,
// and how it is replaced.
//
//   INDEXES\SUMMARY.DAT   the summary (summary_writer.h draws it)
//   INDEXES\SUMMARY.ADD   the log: the listings recorded since SUMMARY.DAT
//                         was last written, as parts one after another,
//                         each a summary in the same format whose offsets
//                         count from its own first byte
//   INDEXES\SUMMARY.LCK   an empty file; its flock() is held while a run
//                         reads, merges and replaces a summary file
//   INDEXES\SUMMARY.TMP   a new summary file while it is written
//
// A run that records listings takes the lock (waiting up to kPatience for
// another run) and reads the fronts of SUMMARY.DAT and of the log's parts.
// Most runs then append their listings to the log as a part of their own:
// its regions first, its front last, at the end of the last sound part
// (what a killed run left behind it is cut off first). Readers take the
// parts that check out, in order, up to the first that does not, so they
// see the log without the new part or with all of it. When the log would
// grow longer than SUMMARY.DAT, the summary, the log and the run's listings
// are merged in one pass into a new SUMMARY.DAT and the log is removed; when
// the log has kMaxParts parts, they and the run's listings are merged into a
// log of one part. A merged file is written under SUMMARY.TMP (created with
// O_EXCL; one left by a killed run is removed first, which only the lock
// holder can do) and renamed into place: readers see the old file or the new
// one, never a part of one, and two runs never lose each other's listings.
// A listing may have entries in several places; each entry holds the
// identity of the file it describes, so whichever matches the .NDX is right,
// whatever order the files were replaced in. Nothing is flushed to the disk
// before a rename or after an append: after a power failure a summary or
// part whose bytes did not reach the disk fails its hashes and is ignored,
// which is always correct, only slower.
//
// The summary only ever makes searches faster. Nothing here raises an error:
// a summary that cannot be read, written or locked leaves the old one (or
// none), and the run's output and result stay as they are.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "summary/summary_writer.h"

namespace summary_store {

inline constexpr const char* kSummaryPath = "INDEXES\\SUMMARY.DAT";
inline constexpr const char* kAdditionsPath = "INDEXES\\SUMMARY.ADD";
inline constexpr const char* kLockPath = "INDEXES\\SUMMARY.LCK";
inline constexpr const char* kTempPath = "INDEXES\\SUMMARY.TMP";
inline constexpr std::chrono::milliseconds kPatience = std::chrono::minutes(1);

// What the summary records for the listing's index as it is now (read through
// the DOS path layer); nothing when it has none, or none that can be recorded
// (listing_words.h).
std::optional<SummaryListing> recordListing(std::string_view listingName);

// Merges these listings into the summary (see above). False when the summary
// was left as it was.
bool commit(std::vector<SummaryListing> listings);

// Writes a new SUMMARY.DAT from every INDEXES\<d>\<name>.NDX that can be
// recorded and removes SUMMARY.ADD, dropping every earlier entry. False when
// it could not be written.
bool rebuild();

// Every .NDX file of the index folders: its listing name (as on the disk,
// without ".NDX").
std::vector<std::string> indexedListings();

}  // namespace summary_store
