// response: the response file of a search request.
//
// One block per listing with at least one hit, in the order of the request's
// directory lines; a listing without hits writes nothing, so a request without
// any hit gives an empty (0-byte) file. Lines end with CR LF:
//
//   (empty line)
//   QL000123.DBF Communications and BBS      name, ".DBF ", description
//   12 MODEM                                 one line per hit, ascending
//   57 MODEM                                 record number: decimal, blank, word
//
// The blank after ".DBF" is written also when the description is empty.
//
// The response is written as it is found, listing by listing, into a
// temporary file of this run (<base>.TMP, a FreshFile: created new, never
// through a link, and locked, so that two runs answering the same request
// name take turns and each writes its own), then put in place by rename(),
// which replaces an older <base>.RES atomically: the host never sees a
// half-written response. The older response is freed after the program has
// ended, not before (retired_file.h). When the response cannot be written or put in
// place, the temporary file is removed, and so is an older response that was
// there when the run began (an answer to an earlier request must not pass for
// this one; a response another run put there meanwhile stays), and a
// SystemError says which file failed. A run that ends with another error
// removes its temporary file and leaves any older response as it was.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kstbase/fresh_file.h"
#include "search/listing_search.h"

// Where the blocks go.
class ResponseOutput {
 public:
  virtual ~ResponseOutput() = default;
  virtual void append(std::string_view bytes) = 0;
  // Appends again the `length` bytes appended earlier at `from`.
  virtual void appendEarlier(std::uint64_t from, std::uint64_t length) = 0;
  // The bytes appended so far.
  virtual std::uint64_t size() const = 0;
};

// Appends the header line of a listing's block ("", then name, ".DBF ",
// description) and its hit lines.
void writeBlockHeader(ResponseOutput& out, std::string_view name, std::string_view description);
void writeHitLines(ResponseOutput& out, const std::vector<ListingSearch::Hit>& hits,
                   const QuerySet& query);

// A response kept in memory (tests, fuzzing).
class ResponseText : public ResponseOutput {
 public:
  void append(std::string_view bytes) override { text_.append(bytes); }
  void appendEarlier(std::uint64_t from, std::uint64_t length) override;
  std::uint64_t size() const override { return text_.size(); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The response file of the request baseName (a DOS path without extension).
class ResponseFile : public ResponseOutput {
 public:
  // Takes baseName + ".TMP" for this run. A failure is kept and reported by
  // commit(), so that an error of the evaluation, found later, comes first.
  explicit ResponseFile(const std::string& baseName);
  // Without commit(): removes the temporary file.
  ~ResponseFile() override;
  ResponseFile(const ResponseFile&) = delete;
  ResponseFile& operator=(const ResponseFile&) = delete;

  void append(std::string_view bytes) override;
  void appendEarlier(std::uint64_t from, std::uint64_t length) override;
  std::uint64_t size() const override { return written_ + buffer_.size(); }

  // Puts the response in place. Errors: baseName + ".TMP cannot be written."
  // or baseName + ".RES cannot be replaced.".
  void commit();

 private:
  static constexpr std::size_t kBufferSize = 1 << 16;

  bool flushBuffer();
  void removeFiles(bool olderResponseToo);

  std::string baseName_;
  std::string responsePath_;
  FreshFile temporary_;
  bool failed_ = false;
  bool committed_ = false;
  bool olderResponse_ = false;  // a response was there when the run began
  dev_t olderDevice_ = 0;
  ino_t olderInode_ = 0;
  std::string buffer_;
  std::uint64_t written_ = 0;
};
