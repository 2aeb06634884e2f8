// summary_store: the listing summary on the disk, beside the index folders,
// and how it is replaced.
//
//   INDEXES\SUMMARY.DAT   the summary (summary_writer.h draws it)
//   INDEXES\SUMMARY.LCK   an empty file; its flock() is held while a run
//                         reads, merges and replaces the summary
//   INDEXES\SUMMARY.TMP   the new summary while it is written
//
// A run that changes the summary takes the lock (waiting up to kPatience for
// another run), reads the summary, writes the merged one under SUMMARY.TMP
// (created with O_EXCL; one left by a killed run is removed first, which only
// the lock holder can do) and renames it over SUMMARY.DAT: readers see the old
// summary or the new one, never a part of one, and two runs never lose each
// other's listings. The new file is not flushed to the disk before the rename:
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

// Writes a new summary from every INDEXES\<d>\<name>.NDX that can be recorded,
// dropping every earlier entry. False when it could not be written.
bool rebuild();

// Every .NDX file of the index folders: its listing name (as on the disk,
// without ".NDX").
std::vector<std::string> indexedListings();

}  // namespace summary_store
