// summary_check: compares the listing summary with the index files it
// describes (ndxtool summary check).
//
// Every region is read and checked (hashes, entry layout, hash order, slot
// numbers). Then each listing in it is compared with its .NDX as it is now:
//   current   the identity matches, and the recorded words are exactly the
//             words of the file: searches may skip it
//   stale     the .NDX has changed, or is gone, since it was recorded:
//             searches open it (as if it were not in the summary)
//   wrong     the identity matches but the words differ: a search could skip
//             an index that holds a hit. Never written by this program; a
//             reason to rebuild.
// .NDX files without an entry are counted: searches open them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SummaryFileCheck {
  std::string path;                   // the DOS path of the file
  bool present = false;               // the file exists
  std::vector<std::string> problems;  // damage and wrong listings, one line each
  std::uint32_t listings = 0, current = 0, stale = 0, wrong = 0, words = 0;
  std::uint64_t bytes = 0;
};

struct SummaryCheck {
  std::vector<SummaryFileCheck> files;  // SUMMARY.DAT, the parts of SUMMARY.ADD
  // Bytes of SUMMARY.ADD after its last sound part: what an interrupted run
  // left (searches ignore them, the next run cuts them off), or damage
  // that hides the parts behind it.
  std::uint64_t ignoredLogBytes = 0;
  std::uint32_t unsummarised = 0;  // index files with no current entry
  bool sound() const {
    for (const SummaryFileCheck& file : files) {
      if (!file.problems.empty())
        return false;
    }
    return true;
  }
};

// Checks the summary and the log of the program folder that is current.
SummaryCheck checkSummary();
