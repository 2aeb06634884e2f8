// area_indexer: indexing a whole area of the host, or one listing of it.
//
// An area is the table S + "AREAS\" + area (host_paths.h): one record per
// directory listing, its name in the field DIRFILE. Each listing is indexed by
// a ListingIndexer. Progress on the console:
//
//   Indexing Area: <area>                  (indexArea only)
//   Indexing Directory: <DIRFILE>          one per listing
//   Record: ...                            the listing indexer's lines
//
// The console is flushed after each "Indexing ..." line, so a redirected
// run shows where it stands without a system call per record. The listings
// of an area are built side by side (listing_pipeline.h) on
// indexingWorkers() threads; what the run shows and leaves is the same as
// one listing after the other.
#pragma once

#include <string>

class HostPaths;

// Clears the screen, then indexes every listing of the area in table order.
// True when Escape aborted a listing; the rest of the area keeps its indexes.
bool indexArea(const HostPaths& host, const std::string& areaName);

// Indexes the area's listing number `listingNumber` (records count from 1).
// A number that names no record of the area table raises SystemError.
void indexSingleListing(const HostPaths& host, const std::string& areaName, long listingNumber);
