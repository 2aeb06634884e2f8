/*
 * Indexes listings named in an area table. indexArea reads every DIRFILE value into a list, closes
 * the table and hands the list to indexListings with indexingWorkers() threads. indexSingleListing
 * goes to one record and runs a ListingIndexer on it on this thread.
 */
#include "indexer/area_indexer.h"

#include <vector>

#include "indexer/host_paths.h"
#include "indexer/indexing_workers.h"
#include "indexer/listing_indexer.h"
#include "indexer/listing_pipeline.h"
#include "kstbase/console_log.h"
#include "kstbase/database.h"
#include "kstbase/engine_context.h"
#include "kstbase/system_error.h"
#include "kstio/screen.h"
#include "summary/summary_batch.h"

namespace {

void announceListing(const std::string& dirFile) {
  consoleLog() << "Indexing Directory: " << dirFile << ConsoleLog::endl;
  consoleLog().flush();
}

}  // namespace

bool indexArea(const HostPaths& host, const std::string& areaName) {
  SummaryBatch summary;  // the finished listings go into the summary when the run ends
  Screen& s = screen();
  s.setForeground(colour::kWhite);
  s.setBackground(colour::kBlack);
  s.clearRegion(0, 0, s.columns() - 1, s.rows() - 1);
  consoleLog() << "Indexing Area: " << areaName << ConsoleLog::endl;
  consoleLog().flush();

  Database area(host.areaTablePath(areaName), engineContext());
  area.open();
  std::vector<AreaListing> listings;
  try {
    // The area table is read to its end before any listing is indexed.
    for (; !area.eof(); area.skip())
      listings.push_back({area.field("DIRFILE").text(DataField::kBoth), nullptr});
  } catch (...) {
    // A read failure is not raised here: it becomes a last listing carrying the exception, after
    // the listings read before it.
    listings.push_back({"", std::current_exception()});
  }
  area.close();
  return indexListings(host, listings, indexingWorkers());
}

void indexSingleListing(const HostPaths& host, const std::string& areaName, long listingNumber) {
  SummaryBatch summary;
  Database area(host.areaTablePath(areaName), engineContext());
  area.open();
  // Records count from 1; with 12 records, 0 and 13 are refused.
  if (listingNumber < 1 || listingNumber > area.recordCount()) {
    std::string fileName = area.fileName();
    area.close();
    throw SystemError(fileName + " has no listing number " + std::to_string(listingNumber) + ".");
  }
  // The number is within 1..recordCount() here, so it fits in int32.
  area.go(static_cast<std::int32_t>(listingNumber));
  std::string dirFile = area.field("DIRFILE").text(DataField::kBoth);
  area.close();
  // A blank line, then the "Indexing Directory:" line an area run writes for each listing.
  consoleLog() << ConsoleLog::endl;
  announceListing(dirFile);
  ListingIndexer(host, dirFile).indexListing();
}
