// summary_fuzz: arbitrary bytes as the listing summary INDEXES\SUMMARY.DAT.
//
// Each input is tried twice: as it is, and with its hashes made right (the
// front hash and every region's hash recomputed where the layout lets them be
// found), so that the readers meet damaged structure behind sound hashes too.
// Each version is written to INDEXES\SUMMARY.DAT and then:
//   1. opened and read the way a search reads it (ListingSkipper) for groups
//      of words taken from the input, asked about the listings it names and
//      about QL000001, whose index exists;
//   2. read whole (readListings);
//   3. merged with one new listing the way an indexing run merges (writeSummary).
// The version with sound hashes is also written twice over as the log,
// INDEXES\SUMMARY.ADD, asked as a search asks it and its parts merged.
// Nothing may crash, hang or grow without bound. A search must never skip
// QL000001 for its own words (the fuzzed summary cannot know the index's
// identity), and a merge that reports success must give a file that opens and
// holds the new listing with exactly its words and every listing of the input
// that it did not replace.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "index/index_file.h"
#include "index/index_path.h"
#include "summary/listing_skipper.h"
#include "summary/summary_file.h"
#include "summary/summary_writer.h"
#include "tools/fuzz/fuzz_scratch.h"

namespace {

using namespace summary_format;

constexpr const char* kSummary = "INDEXES/SUMMARY.DAT";
constexpr const char* kLog = "INDEXES/SUMMARY.ADD";
constexpr const char* kMerged = "INDEXES/SUMMARY.TMP";

// The input with its hashes recomputed where the header and bucket table
// allow (see above); unchanged otherwise.
std::string withSoundHashes(std::string bytes) {
  if (bytes.size() < kHeaderSize)
    return bytes;
  auto* b = reinterpret_cast<unsigned char*>(bytes.data());
  const std::uint64_t slots = get32(b + kSlotCountAt), live = get32(b + kLiveCountAt);
  const std::uint64_t bits = get32(b + kBucketBitsAt);
  if (slots > bytes.size() || live > bytes.size() || bits > 20)
    return bytes;
  const std::uint64_t table = kHeaderSize + slots * kSlotSize + live * 4;
  const std::uint64_t front = table + ((std::uint64_t{1} << bits) + 1) * 4;
  if (front > bytes.size())
    return bytes;
  for (std::uint64_t bucket = 0; bucket < (std::uint64_t{1} << bits); ++bucket) {
    const std::uint64_t start = get32(b + table + 4 * bucket);
    const std::uint64_t end = get32(b + table + 4 * (bucket + 1));
    if (start >= front && start + kRegionHashSize <= end && end <= bytes.size())
      put64(b + end - kRegionHashSize, bytesHash(b + start, end - kRegionHashSize - start));
  }
  put64(b + kFrontHashAt,
        bytesHash(b + kHeaderSize, front - kHeaderSize, bytesHash(b, kFrontHashAt)));
  return bytes;
}

// Runs of 1 to 20 printable characters in the input: candidate words.
std::vector<std::string> printableRuns(std::string_view bytes) {
  std::vector<std::string> runs;
  std::size_t i = 0;
  while (i < bytes.size() && runs.size() < 16) {
    auto printable = [&](std::size_t at) { return bytes[at] > ' ' && bytes[at] < 127; };
    while (i < bytes.size() && !printable(i))
      ++i;
    const std::size_t start = i;
    while (i < bytes.size() && printable(i))
      ++i;
    if (i > start)
      runs.emplace_back(bytes.substr(start, std::min<std::size_t>(i - start, 20)));
  }
  return runs;
}

void askAsASearch(const std::vector<std::string>& words) {
  std::vector<std::vector<std::string_view>> groups(3);
  for (std::size_t i = 0; i < words.size(); ++i)
    groups[i % 3].push_back(words[i]);
  ListingSkipper skipper(groups);
  for (const std::string& word : words)
    skipper.canSkip(word);
  if (skipper.canSkip("QL000001"))
    fuzz::fail("a search skipped QL000001, whose identity the summary cannot hold");
  // The index's own word: no summary may hide it.
  ListingSkipper fuzzGroup({{"FUZZ"}});
  if (fuzzGroup.canSkip("QL000001"))
    fuzz::fail("a search skipped QL000001 for a word its index holds");
}

void mergeOneListing(const SummaryFile& file) {
  const std::optional<std::vector<SummaryListing>> before = readListings(file);
  const SummaryListing added{"QL000009", {{1, 2, 3, 4, 5}, {wordHash("FUZZ"), wordHash("ZIP")}}};
  const int fd = ::open(kMerged, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0)
    fuzz::fail("cannot create the merged file");
  const SummaryWrite result = writeSummary(fd, &file, {added});
  ::close(fd);
  if (result != SummaryWrite::Written)
    return;
  std::unique_ptr<SummaryFile> merged = SummaryFile::open(kMerged);
  if (!merged)
    fuzz::fail("a merged summary does not open");
  const std::optional<std::vector<SummaryListing>> after = readListings(*merged);
  if (!after)
    fuzz::fail("a merged summary has a damaged region");
  auto wordsOf = [](const std::vector<SummaryListing>& listings, const std::string& name) {
    for (const SummaryListing& l : listings) {
      if (l.name == name)
        return std::set<std::uint64_t>(l.words.hashes.begin(), l.words.hashes.end());
    }
    return std::set<std::uint64_t>{};
  };
  if (wordsOf(*after, "QL000009") !=
      std::set<std::uint64_t>(added.words.hashes.begin(), added.words.hashes.end()))
    fuzz::fail("the merged listing lost or gained words");
  if (!before)
    return;
  for (const SummaryListing& l : *before) {
    if (l.name == "QL000009")
      continue;
    const std::set<std::uint64_t> had = wordsOf(*before, l.name);
    const std::set<std::uint64_t> has = wordsOf(*after, l.name);
    if (!std::includes(has.begin(), has.end(), had.begin(), had.end()))
      fuzz::fail("a merge lost words of " + l.name);
  }
}

void tryVersion(const std::string& bytes) {
  fuzz::writeFile(kSummary, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  askAsASearch(printableRuns(bytes));
  if (std::unique_ptr<SummaryFile> file = SummaryFile::open(kSummary))
    mergeOneListing(*file);
  ::unlink(kSummary);
}

// The same bytes twice over as the log: its parts as a search reads them,
// and all of them merged the way a run merges the log.
void tryAsLog(const std::string& bytes) {
  const std::string log = bytes + bytes;
  fuzz::writeFile(kLog, reinterpret_cast<const std::uint8_t*>(log.data()), log.size());
  askAsASearch(printableRuns(bytes));
  const SummaryLog parts = SummaryFile::openLog(kLog);
  if (parts.soundBytes > parts.fileBytes || parts.parts.size() > 2)
    fuzz::fail("the log has parts beyond its end");
  const int fd = ::open(kMerged, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0)
    fuzz::fail("cannot create the merged file");
  const SummaryWrite result = writeSummary(fd, nullptr, parts.files(), {});
  ::close(fd);
  if (result == SummaryWrite::Written && !SummaryFile::open(kMerged))
    fuzz::fail("a merged log does not open");
  ::unlink(kLog);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterScratchDirectory(argc, argv);
  IndexFile index(indexPath("QL000001"), IndexMode::Build);
  index.addOccurrence("FUZZ", 1);
  index.close();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tryVersion(bytes);
  const std::string sound = withSoundHashes(bytes);
  tryVersion(sound);
  tryAsLog(sound);
  return 0;
}
