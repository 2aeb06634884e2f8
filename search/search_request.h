// search_request: one search request of the host, from its request file to
// its response file.
//
// The host writes <name>.ZQS, starts the program with /S:<name> and reads
// <name>.RES when it has ended. The request file holds group lines (queries,
// query.h), a marker line containing "<SEARCH>" (any case, anywhere in the
// line), then directory lines (search_directory.h):
//
//   modem AND fast NOT isdn                   group MODEM AND FAST NOT ISDN
//   zip                                       group ZIP
//   <SEARCH>                                  end of the groups
//   QL000123.DBF Communications and BBS       listing QL000123
//   xx000124.DBF Games                        ignored: not "QL" in capitals
//
// Group lines are upper-cased (a to z only); directory lines keep their case.
// The text is read as DOS text (request_text.h). A marker line that ends the
// file without a line end is accepted.
//
// The request's text is kept whole; groups and directories refer into it. At
// most one index is open at a time, and an index is opened read-only: a
// search changes no file but its own response. A listing named several times
// is searched once: its later blocks repeat the hit lines of the first.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "search/query.h"
#include "search/request_text.h"
#include "search/search_directory.h"

class ResponseOutput;

class SearchRequest {
 public:
  // Reads <name>.ZQS, <name> being the request name cut at the first "." of
  // its last path component. Progress: "Reading: <name>.ZQS", one
  // "Getting Search Group: <line>" per group, "Getting Search Directories.".
  // Errors (SystemError): "File not found: <name>.ZQS", "<name>.ZQS cannot be
  // read." and, when the file ends before the marker line, "Unexpected end of
  // input file.".
  void readRequest(const std::string& name);

  // Prints "Checking Indexes.", then opens the index of each listing and
  // writes its block (response.h) to out. A listing without an index file, or
  // whose name cannot be a listing name, is skipped silently. An index error
  // raises SystemError with the index's path before the index's message
  // ("INDEXES\1\QL000001.NDX: [READERR] Read error"). Many indexes are read
  // on several threads (ordered_jobs.h): the response and the error are
  // those of reading them one after the other.
  void evaluate(ResponseOutput& out);

  const std::string& baseName() const { return baseName_; }
  const QuerySet& query() const { return query_; }
  // The listings with a plain name, in request order.
  const std::vector<SearchDirectory>& directories() const { return directories_; }

 private:
  std::string baseName_;
  std::optional<RequestText> text_;
  QuerySet query_;
  std::vector<SearchDirectory> directories_;
};

// Answers one request: readRequest, evaluate into the response file, prints
// "Writing response." and puts the response in place. The name arrives
// upper-cased from the command line.
void runSearchRequest(const std::string& upperCasedName);
