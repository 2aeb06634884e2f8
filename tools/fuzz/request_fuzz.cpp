// request_fuzz: arbitrary bytes as a search request file.
//
// Each input is written to REQ.ZQS and answered like /S:REQ, up to the text
// of the response (the file itself is not written): the request reader splits
// it into group lines, parsed by the query parser, and directory lines; the
// evaluation looks every group up in the indexes of the named listings. Two
// sound indexes exist, INDEXES\1\QL000001.NDX and INDEXES\2\QL000002.NDX,
// built at start-up, so a request can find hits.
//
// Only the request reader's SystemError may come out ("File not found: ...",
// "Unexpected end of input file."); an index error would be a fault, since
// the indexes are sound, and so is anything else.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "index/index_file.h"
#include "kstbase/system_error.h"
#include "search/response.h"
#include "search/search_request.h"
#include "tools/fuzz/fuzz_scratch.h"

namespace {

using Occurrences = std::vector<std::pair<const char*, std::int32_t>>;

void buildIndex(const std::string& path, const Occurrences& words) {
  IndexFile index(path, IndexMode::Build);
  for (const auto& [word, record] : words)
    index.addOccurrence(word, record);
  index.close();
}

void buildIndexes() {
  buildIndex("INDEXES\\1\\QL000001.NDX", {{"MODEM", 1},
                                          {"fast", 1},
                                          {"ISDN", 2},
                                          {"modem", 2},
                                          {"ZIP", 3},
                                          {"FAX", 3},
                                          {"NOT", 4},
                                          {"AND", 4},
                                          {"abcdefghijklmnopqrstuvwxyz", 5},
                                          {"\xC4\xE9t\xE9", 6},
                                          {"MODEM", 7},
                                          {"FAST", 7},
                                          {"FILE.ZIP", 7}});
  buildIndex("INDEXES\\2\\QL000002.NDX", {{"ZIP", 10}, {"MODEM", 11}, {"FAX", 11}});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterScratchDirectory(argc, argv);
  buildIndexes();
  return 0;
}

#ifdef ZAR_REPEAT_LINES
// The variant request_repeat_fuzz: the first byte n of the input names a
// count, 1 + 8n (up to 2041), and every line of the rest is written that many
// times: requests that name the same words, groups and listings thousands of
// times, which must cost no more than the distinct ones (the run's -timeout
// and -rss_limit_mb turn a blow-up into a finding).
std::string repeatedLines(const std::uint8_t* data, std::size_t size) {
  std::string out;
  if (size == 0)
    return out;
  const std::size_t count = 1 + 8 * std::size_t{data[0]};
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find('\n'), rest.size() - 1) + 1;
    for (std::size_t i = 0; i < count; ++i)
      out.append(rest.substr(0, end));
    rest.remove_prefix(end);
  }
  return out;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
#ifdef ZAR_REPEAT_LINES
  const std::string bytes = repeatedLines(data, size);
  fuzz::writeFile("REQ.ZQS", reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
#else
  fuzz::writeFile("REQ.ZQS", data, size);
#endif
  SearchRequest request;
  try {
    request.readRequest("REQ");
  } catch (const SystemError&) {
    return 0;
  }
  ResponseText out;
  request.evaluate(out);
  const std::string& response = out.text();
  if (!response.empty() && response.substr(response.size() - 2) != "\r\n")
    fuzz::fail("the response does not end with a line end");
  return 0;
}
