// listing_pipeline: the listings of an area, built side by side and put in
// place one after the other.
//
// Worker threads (indexing_workers.h) take the listings in table order and
// build each one's index under its ".$$$" (ListingIndexer::build); as many
// writer threads flush the finished files to the disk, which waits for the
// device, while the workers go on. The calling thread puts the finished
// indexes in place strictly in table order, and is the only one that writes
// to the console and reads the keyboard. What it shows and leaves is what one
// listing after the other would: before listing k is put in place its
// "Indexing Directory: " line and its progress are written, which the worker
// kept meanwhile (the progress of the listing in turn streams as it comes).
//
// When listing k ends the area (Escape: "Aborted..."; an error), the listings
// before k have their new index and k and the later ones their old one: the
// later listings' finished or half-built work is dropped and their ".$$$"
// removed, as a run that never reached them would leave them. Escape is read
// about every 20 ms and acts between two records of the listings in work.
//
// Memory stays bounded: workers take listings at most a window ahead of the
// one in turn, and a worker whose kept progress would pass the limit waits
// until its listing is in turn. A listing named twice is built the second
// time only after the first is in place.
#pragma once

#include <exception>
#include <string>
#include <vector>

class HostPaths;

// One record of the area table: the DIRFILE value, or the error that reading
// the record raised (the area ends there).
struct AreaListing {
  std::string dirFile;
  std::exception_ptr readError;
};

// Indexes the listings on `workers` threads (one: one after the other on the
// calling thread, which reads Escape between two records); true when Escape
// aborted a listing. The error that ended a listing is raised once the listings before
// it are in place and its progress is written.
bool indexListings(const HostPaths& host, const std::vector<AreaListing>& listings, int workers);
