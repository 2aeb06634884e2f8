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
// A SearchRequest owns its groups and directories. At most one index is open
// at a time, and an index is opened read-only: a search changes no file but
// its own response.
#pragma once

#include <string>
#include <vector>

#include "search/query.h"
#include "search/search_directory.h"

class SearchRequest {
 public:
  // Reads <name>.ZQS, <name> being the request name cut at the first "." of
  // its last path component. Progress: "Reading: <name>.ZQS", one
  // "Getting Search Group: <line>" per group, "Getting Search Directories.".
  // Errors (SystemError): "File not found: <name>.ZQS" and, when the file ends
  // before the marker line, "Unexpected end of input file.".
  void readRequest(const std::string& name);

  // Fills the hits of every directory: prints "Checking Indexes.", then
  // opens the index of each listing once and applies every group to it in
  // request order. A listing without an index file, or whose name cannot be a
  // listing name, is skipped silently. Index errors propagate.
  void evaluate();

  // Prints "Writing response." and writes <name>.RES (response.h).
  void writeResponse();

  const std::string& baseName() const { return baseName_; }
  std::vector<SearchGroup>& groups() { return groups_; }
  std::vector<SearchDirectory>& directories() { return directories_; }

 private:
  std::string baseName_;
  std::vector<SearchGroup> groups_;
  std::vector<SearchDirectory> directories_;
};

// Answers one request: readRequest, evaluate, writeResponse. The name arrives
// upper-cased from the command line.
void runSearchRequest(const std::string& upperCasedName);
