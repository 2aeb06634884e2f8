// summary_file: reading a listing summary file (drawn in summary_writer.h).
//
// open() reads and checks the front of the file (header, slots, name order,
// bucket table); a region is read and checked only when asked for, so a search
// reads the front and one region per distinct word it looks up. Whatever does
// not check out (a missing file, another format, a front or region whose hash
// does not match, numbers out of range) is reported as missing or damaged,
// never trusted.
//
// A part log (SUMMARY.ADD, summary_store.h) is a file of such summaries one
// after another, each with offsets counted from its own first byte. openLog()
// gives the parts that check out, in file order, up to the first that does
// not: what follows it (the unfinished part of a run that was killed, or is
// being written right now) is left unread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "summary/summary_format.h"

struct SummaryLog;

class SummaryFile {
 public:
  // The summary at `linuxPath` with a sound front, or nullptr.
  static std::unique_ptr<SummaryFile> open(const std::string& linuxPath);
  // The parts of the log at `linuxPath` (none when it is missing).
  static SummaryLog openLog(const std::string& linuxPath);
  // The same from a descriptor open for reading, which stays the caller's
  // and must outlive the parts.
  static SummaryLog readLog(int fd);
  ~SummaryFile();
  SummaryFile(const SummaryFile&) = delete;
  SummaryFile& operator=(const SummaryFile&) = delete;

  std::uint32_t slotCount() const { return slotCount_; }
  std::uint32_t liveCount() const { return liveCount_; }
  unsigned bucketBits() const { return bucketBits_; }
  std::uint32_t bucketCount() const { return std::uint32_t{1} << bucketBits_; }
  std::uint32_t wordCount() const { return wordCount_; }
  std::uint64_t fileSize() const { return fileSize_; }  // of this summary (of a part: its length)

  // The listing name of a slot; empty for a free slot.
  std::string_view slotName(std::uint32_t slot) const;
  summary_format::FileIdentity slotIdentity(std::uint32_t slot) const;
  // The slot holding this listing name, if any.
  std::optional<std::uint32_t> liveSlot(std::string_view name) const;

  // The word entries of a bucket's region, checked against the region's hash;
  // false when the region cannot be read or is damaged.
  bool readRegion(std::uint32_t bucket, std::string& entries) const;

  // The slots holding the word hash, ascending (several entries of one hash
  // are merged); false when its region or entry is damaged.
  bool slotsOf(std::uint64_t hash, std::vector<std::uint32_t>& slots) const;

 private:
  struct Descriptor;
  SummaryFile() = default;
  // Reads the front of the summary at base_; `length` is the length of the
  // file from base_ on when known (else 0, and it is asked for when needed).
  // A whole file must end where the summary does, a part may be followed by more.
  bool readFront(std::size_t firstRead, std::uint64_t length, bool whole);
  const unsigned char* slotBytes(std::uint32_t slot) const;
  std::uint32_t bucketStart(std::uint32_t bucket) const;

  std::shared_ptr<const Descriptor> descriptor_;  // closes the file after its last part
  int fd_ = -1;
  std::uint64_t base_ = 0;  // where this summary starts in the file
  std::string front_;
  std::uint32_t slotCount_ = 0, liveCount_ = 0, wordCount_ = 0;
  unsigned bucketBits_ = 0;
  std::uint64_t fileSize_ = 0;
  std::size_t nameOrderAt_ = 0, bucketTableAt_ = 0;
  // The live slots' names in name order, each as two numbers that compare as
  // the name does (nameKey); taken while the front is checked, so that a
  // lookup compares numbers and nothing else.
  struct NameKey {
    std::uint64_t high, low;
    auto operator<=>(const NameKey&) const = default;
  };
  static NameKey nameKey(std::string_view name);
  std::vector<NameKey> sortedNames_;
};

struct SummaryLog {
  std::vector<std::unique_ptr<SummaryFile>> parts;  // in file order
  std::uint64_t soundBytes = 0;                     // where the last sound part ends
  std::uint64_t fileBytes = 0;                      // the length of the file when read

  // The parts, in file order, as writeSummary takes them.
  std::vector<const SummaryFile*> files() const {
    std::vector<const SummaryFile*> list;
    for (const std::unique_ptr<SummaryFile>& part : parts)
      list.push_back(part.get());
    return list;
  }
};
