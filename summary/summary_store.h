// summary_store: the listing summary on the disk, beside the index folders,
// and how it is replaced.
//
//   INDEXES\SUMMARY.DAT   the summary (summary_writer.h draws it)
//   INDEXES\SUMMARY.ADD   the listings recorded since SUMMARY.DAT was last
//                         written, in the same format
//   INDEXES\SUMMARY.LCK   an empty file; its flock() is held while a run
//                         reads, merges and replaces a summary file
//   INDEXES\SUMMARY.TMP   the new summary file while it is written
//
// A run that records listings takes the lock (waiting up to kPatience for
// another run), reads the summary files, writes the merged file under
// SUMMARY.TMP (created with O_EXCL; one left by a killed run is removed first,
// which only the lock holder can do) and renames it into place: readers see the
// old file or the new one, never a part of one, and two runs never lose each
// other's listings. Rewriting the whole summary for every run would cost each
// run the size of the whole summary, so a run rewrites only SUMMARY.ADD with
// its listings added; when SUMMARY.ADD would pass a quarter of SUMMARY.DAT,
// both are merged into a new SUMMARY.DAT and SUMMARY.ADD is removed. A
// listing may have an entry in both; each entry holds the identity of the file
// it describes, so whichever matches the .NDX is right, whatever order the
// files were replaced in. The new file is not flushed to the disk before the rename:
// after a power failure a summary whose bytes did not reach the disk fails
// its hashes and is ignored, which is always correct, only slower.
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
