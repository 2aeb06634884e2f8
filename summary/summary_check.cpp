/*
 * Compares the summary and each sound part of its log with the index files they describe, and
 * reports counts and problems. checkFile first reads every region in bucket order and gathers each
 * slot's word hashes. It then compares each live slot with its .NDX as it is now. checkSummary
 * runs checkFile over the summary and each log part, collecting the names found current in any of
 * them, and counts the indexed listings that none holds current.
 */
#include "summary/summary_check.h"

#include <algorithm>
#include <unordered_set>

#include "index/index_path.h"
#include "kstbase/dos_path.h"
#include "summary/listing_words.h"
#include "summary/summary_file.h"
#include "summary/summary_store.h"

using namespace summary_format;

namespace {

// A null file gives only its path and presence. Damage is reported only when the file exists, so
// an absent file is no problem.
SummaryFileCheck checkFile(const SummaryFile* file, std::string path, bool present,
                           std::unordered_set<std::string>& current) {
  SummaryFileCheck check;
  check.path = std::move(path);
  check.present = present;
  if (!file) {
    if (check.present)
      check.problems.push_back("the header or tables are damaged or of another format");
    return check;
  }
  check.bytes = file->fileSize();

  // Every word entry, into the word hashes of each slot.
  std::vector<std::vector<std::uint64_t>> slotWords(file->slotCount());
  std::string entries;
  std::vector<std::uint32_t> slots;
  // previous and first span all buckets, so hashes must rise strictly across the whole file. This
  // also rejects one hash appearing in two entries.
  std::uint64_t previous = 0;
  bool first = true;
  for (std::uint32_t b = 0; b < file->bucketCount(); ++b) {
    if (!file->readRegion(b, entries)) {
      check.problems.push_back("region " + std::to_string(b) + " is damaged");
      return check;
    }
    EntryReader reader(entries);
    WordEntry entry;
    while (reader.next(entry)) {
      ++check.words;
      if (bucketOf(entry.hash, file->bucketBits()) != b || (!first && entry.hash <= previous)) {
        check.problems.push_back("region " + std::to_string(b) + ": words out of order");
        return check;
      }
      first = false;
      previous = entry.hash;
      if (!decodeSlots(entry, file->slotCount(), slots)) {
        check.problems.push_back("region " + std::to_string(b) + ": a damaged slot list");
        return check;
      }
      for (std::uint32_t slot : slots)
        slotWords[slot].push_back(entry.hash);
    }
    if (reader.damaged()) {
      check.problems.push_back("region " + std::to_string(b) + ": a damaged word entry");
      return check;
    }
  }
  if (check.words != file->wordCount())
    check.problems.push_back("the header counts " + std::to_string(file->wordCount()) + " words");

  for (std::uint32_t slot = 0; slot < file->slotCount(); ++slot) {
    const std::string name(file->slotName(slot));
    if (name.empty())
      continue;
    ++check.listings;
    const std::string ndx = literalDosPath(indexPath(name));
    // No regular file at the path, or an identity that differs from the slot's, makes the slot
    // stale rather than wrong, because a search opens that index anyway.
    const std::optional<FileIdentity> identity = fileIdentity(ndx);
    if (!identity || *identity != file->slotIdentity(slot)) {
      ++check.stale;
      continue;
    }
    std::optional<ListingWords> words = readListingWords(ndx);
    std::vector<std::uint64_t>& recorded = slotWords[slot];
    std::sort(recorded.begin(), recorded.end());
    if (words) {
      // The tree walk yields hashes in visit order, possibly repeated, so they are sorted and
      // deduplicated before being compared with the sorted recorded list.
      std::sort(words->hashes.begin(), words->hashes.end());
      words->hashes.erase(std::unique(words->hashes.begin(), words->hashes.end()),
                          words->hashes.end());
    }
    // The file is read a second time, so its identity is compared again. A file that
    // readListingWords now rejects counts as wrong, since its stat matched the recorded identity.
    if (words && words->identity == *identity && words->hashes == recorded) {
      ++check.current;
      current.insert(name);
    } else {
      ++check.wrong;
      check.problems.push_back(name + ": the words differ from those of " +
                               std::string(indexPath(name)));
    }
  }
  return check;
}

}  // namespace

SummaryCheck checkSummary() {
  SummaryCheck check;
  std::unordered_set<std::string> current;
  const char* summaryPath = summary_store::kSummaryPath;
  std::unique_ptr<SummaryFile> summary = SummaryFile::open(resolveDosPath(summaryPath));
  check.files.push_back(checkFile(summary.get(), summaryPath, dosFileExists(summaryPath), current));
  const SummaryLog log = SummaryFile::openLog(resolveDosPath(summary_store::kAdditionsPath));
  for (std::size_t i = 0; i < log.parts.size(); ++i) {
    std::string path = summary_store::kAdditionsPath;
    if (log.parts.size() > 1)
      path += ", part " + std::to_string(i + 1) + " of " + std::to_string(log.parts.size());
    check.files.push_back(checkFile(log.parts[i].get(), std::move(path), true, current));
  }
  check.ignoredLogBytes = log.fileBytes - log.soundBytes;
  // A listing counts as unsummarised unless a slot for it was found current in the summary or in
  // any log part.
  for (const std::string& name : summary_store::indexedListings())
    check.unsummarised += current.contains(name) ? 0 : 1;
  return check;
}
