#include "indexer/listing_indexer.h"

#include "index/index_file.h"
#include "indexer/build_lock.h"
#include "indexer/description_words.h"
#include "indexer/host_paths.h"
#include "indexer/index_replacement.h"
#include "indexer/listing_table.h"
#include "kstbase/console_log.h"
#include "kstbase/database.h"
#include "kstbase/dos_path.h"
#include "kstbase/engine_context.h"
#include "kstbase/file_utils.h"
#include "kstbase/system_error.h"
#include "kstbase/text.h"
#include "kstio/keyboard.h"
#include "summary/summary_batch.h"

namespace {

using Interruption = ListingIndexer::Interruption;

// Escape from the keyboard; any other waiting key is read and dropped.
Interruption keyboardInterruption() {
  return keyboard().getKey(true) == key::kEscape ? Interruption::kEscape : Interruption::kNone;
}

// The words of the current record of a file entry or description line.
void indexRecord(ListingTable& table, IndexFile& index, char kind) {
  std::int32_t record = table.recordNumber();
  if (kind == '1')
    index.addOccurrence(table.dosName(), record);
  description_words::forEachWord(table.description(),
                                 [&](std::string_view word) { index.addOccurrence(word, record); });
}

// A "-" entry: the record and its continuation lines (second character "2").
void skipWithdrawnEntry(ListingTable& table) {
  table.skip();
  while (!table.eof() && table.entryType(1) == '2')
    table.skip();
}

// Walks the listing from its first record; the interruption that ended the
// walk, kNone when it went to the end.
Interruption indexRecords(ListingTable& table, IndexFile& index,
                          const std::function<Interruption()>& interruption) {
  ConsoleLog& log = consoleLog();
  while (!table.eof()) {
    if (Interruption asked = interruption(); asked != Interruption::kNone) {
      if (asked == Interruption::kEscape)
        log << "Aborted..." << ConsoleLog::endl;
      return asked;
    }
    log << "Record: " << table.recordNumber();
    if (table.entryType(0) == '-') {
      skipWithdrawnEntry(table);
    } else {
      char kind = table.entryType(1);
      if (kind != '0')
        indexRecord(table, index, kind);
      table.skip();
    }
    log << ConsoleLog::endl;
  }
  return Interruption::kNone;
}

}  // namespace

ListingIndexer::ListingIndexer(const HostPaths& host, std::string_view dirFile)
    : listingName_(text::before(dirFile, '.')) {
  if (!isPlainListingName(listingName_)) {
    throw SystemError("\"" + std::string(dirFile) +
                      "\" is not a listing name (at least 8 characters, no path separator).");
  }
  tablePath_ = host.listingTablePath(listingName_);
}

ListingIndexer::~ListingIndexer() = default;

bool ListingIndexer::indexListing() {
  IndexReplacer replacer;
  Outcome outcome = build(keyboardInterruption);
  if (outcome == Outcome::kBuilt) {
    writeToDisk();
    replace(replacer);
  }
  replacer.finish();
  return outcome == Outcome::kAborted;
}

ListingIndexer::Outcome ListingIndexer::build(const std::function<Interruption()>& interruption,
                                              const std::function<bool()>& cancelled) {
  const std::string building = buildingIndexPath(listingName_);
  // waits for another run of this listing; empties the ".$$$"
  lock_ = std::make_unique<BuildLock>(building, BuildLock::kPatience, cancelled);
  removeLeftoverIndex(listingName_);
  ListingTable table(tablePath_, engineContext());
  IndexFile index(building, IndexMode::Build);
  table.open();
  Interruption ended = indexRecords(table, index, interruption);
  table.close();
  index.close();
  if (ended != Interruption::kNone) {
    discard();
    return ended == Interruption::kEscape ? Outcome::kAborted : Outcome::kAbandoned;
  }
  return Outcome::kBuilt;
}

void ListingIndexer::writeToDisk() {
  // Both files are in the same folder, so the rename that follows needs no
  // copying fallback: a half-copied file must never carry the final name.
  const std::string building = buildingIndexPath(listingName_);
  if (!BinaryFile::sync(building))
    throw SystemError(building + " cannot be written to disk.");
}

void ListingIndexer::replace(IndexReplacer& replacer) {
  std::unique_ptr<BuildLock> lock = std::move(lock_);
  replacer.replace(listingName_);
  SummaryBatch::noteIndexed(listingName_);  // the index now in place, for the run's summary
}

void ListingIndexer::discard() {
  std::unique_ptr<BuildLock> lock = std::move(lock_);
  if (lock != nullptr)
    deleteFile(buildingIndexPath(listingName_));
}
