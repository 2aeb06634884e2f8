#include "indexer/listing_indexer.h"

#include <cstdio>

#include "index/index_file.h"
#include "indexer/build_lock.h"
#include "indexer/description_words.h"
#include "indexer/host_paths.h"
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

// True when Escape is waiting; any other waiting key is read and dropped.
bool escapePressed() {
  return keyboard().getKey(true) == key::kEscape;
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

// Walks the listing from its first record; true when Escape ended the walk.
bool indexRecords(ListingTable& table, IndexFile& index) {
  ConsoleLog& log = consoleLog();
  while (!table.eof()) {
    if (escapePressed()) {
      log << "Aborted..." << ConsoleLog::endl;
      return true;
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
  return false;
}

// Puts the closed, finished index in place of the old one: to the disk, then
// one rename, which replaces the old file in a single step. Both files are in
// the same folder, so there is no copying fallback: a half-copied file must
// never carry the final name.
void replaceIndex(IndexFile& index, const std::string& building, const std::string& finished) {
  if (!index.sync())
    throw SystemError(building + " cannot be written to disk.");
  if (std::rename(resolveDosPath(building).c_str(), resolveDosPath(finished).c_str()) != 0)
    throw SystemError(building + " cannot be moved to " + finished + ".");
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
  const std::string building = buildingIndexPath(listingName_);
  const std::string finished = indexPath(listingName_);
  BuildLock lock(building);  // waits for another run of this listing; empties the ".$$$"
  ListingTable table(tablePath_, engineContext());
  IndexFile index(building, IndexMode::Build);
  table.open();
  bool aborted = indexRecords(table, index);
  table.close();
  index.close();
  if (aborted) {
    deleteFile(building);
  } else {
    replaceIndex(index, building, finished);
    SummaryBatch::noteIndexed(listingName_);
  }
  return aborted;
}
