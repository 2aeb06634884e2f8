// bench_requests: the request set of the search benchmark, written both as
// request files for zarsearch and as SQL for the FTS5 baseline.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/ndx_words.h"

struct BenchListing {
  std::string name;  // listing name, as the request names it
  std::vector<IndexWord> words;
};

struct BenchGroup {
  std::vector<std::string> required;
  std::vector<std::string> excluded;
};

struct BenchRequest {
  std::string label;
  std::vector<BenchGroup> groups;
  std::vector<int> listings;  // indexes into the corpus, in request order
};

// The FTS5 row id of a listing's record: listing index in the high bits.
constexpr int kRowShift = 24;
inline std::int64_t rowId(int listing, std::int32_t record) {
  return (std::int64_t{listing} << kRowShift) | record;
}

// A key as one FTS5 token: its bytes in hex, so that no tokenizer rule can
// split or change it.
std::string hexToken(const std::string& key);

// `count` requests of varied word frequency, AND / NOT, 1 to 3 groups and 20
// to all listings (all of `ordinary`, a list of corpus indexes).
std::vector<BenchRequest> makeRequests(const std::vector<BenchListing>& corpus,
                                       const std::vector<int>& ordinary, int count,
                                       std::mt19937& random);

// The request file text.
std::string requestFile(const BenchRequest& request, const std::vector<BenchListing>& corpus);

// One SQL statement answering the request from table t: rows "pos|record|group".
std::string requestSql(const BenchRequest& request);

// The response file that rows "pos|record|group" stand for.
std::string responseFromRows(const BenchRequest& request, const std::vector<BenchListing>& corpus,
                             const std::string& rows);
