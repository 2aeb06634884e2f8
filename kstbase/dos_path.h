// dos_path.h: every path the system forms is a DOS path; this layer finds the
// Linux file it means.
//
// A backslash is a directory separator, as is "/". There are no drive letters:
// "X:" stays part of the name (and is simply not found). The path is resolved
// one component at a time, the way a DOS file system matches names: an entry
// whose name matches exactly is used; otherwise an entry whose name matches
// without regard to ASCII case (the first in sorted order when several do);
// otherwise the component as written (for files about to be created). A host
// tree copied from DOS with upper- or lower-case names therefore works, and
// "/S:/SRV/BBS/REQ" still finds "/srv/bbs/req.zqs".
//
// Every open, create, delete, rename and existence test goes through
// resolveDosPath.
#pragma once

#include <string>
#include <string_view>

// The Linux path for a DOS path (see above). "" stays "".
std::string resolveDosPath(std::string_view dosPath);

// The path as written, its backslashes turned into "/": what resolveDosPath
// answers whenever that path exists (a caller that opens it at once may try
// it first and save the resolution's look-ups).
std::string literalDosPath(std::string_view dosPath);

// True when the path names an existing entry of any kind.
bool dosPathExists(std::string_view dosPath);

// True when the path names an existing regular file (or a link to one).
bool dosFileExists(std::string_view dosPath);

// The last component of a DOS path (after the last "\" or "/").
std::string_view dosFileName(std::string_view dosPath);

// The path up to and including its last separator ("" when there is none).
std::string_view dosDirectoryPart(std::string_view dosPath);
