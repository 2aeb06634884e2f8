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
// The file is written under <base>.TMP in one write and put in place by
// rename(), which replaces an older <base>.RES atomically: the host never sees
// a half-written response. The older response is freed after the program has
// ended, not before (retired_file.h). When the response cannot be written or put in
// place, the temporary file and any older response are removed (an answer to
// an earlier request must not pass for this one) and a SystemError says which
// file failed.
#pragma once

#include <string>
#include <vector>

class SearchDirectory;

// Appends the block of one directory (nothing when it has no hits).
void writeBlock(const SearchDirectory& directory, std::string& out);

// The whole response for these directories.
std::string responseText(const std::vector<SearchDirectory>& directories);

// Writes `content` to baseName + ".TMP" and renames it to baseName + ".RES"
// (DOS paths). Errors: baseName + ".TMP cannot be written." or
// baseName + ".RES cannot be replaced.".
void putResponseFile(const std::string& baseName, const std::string& content);
