// mkhost: builds a host setup tree from plain-text file listings.
//
// The tree holds the tables the indexer reads, below HOSTDIR:
//
//   CTL/_ANAMES.DBF            FILEAREA C        one record per area
//   AREAS/<AREA>.DBF           DIRFILE C         one record per listing of the area
//   DIRFILES/<d>/<NAME>.DBF    ENTRYTYPE C(2)    one record per listing line;
//                              DOSNAME C(12)     d is the 8th character of NAME
//                              DESCRIPTIO C(45)
//
// A listing file is read line by line, in the form bulletin boards have
// long used:
//
//   NAME.EXT  description        a file entry: ENTRYTYPE "01", DOSNAME NAME.EXT
//     more description           indented (blank or tab): a continuation, "02"
//   -NAME.EXT description        a withdrawn entry, "-1" (skipped by the indexer
//                                together with its continuation lines)
//   # text                       a heading, "00" (kept, never indexed)
//   (empty line)                 ignored
//
// Descriptions longer than 45 characters are wrapped at blanks into further
// continuation records; a run of more than 45 characters without a blank is
// cut into pieces of 45. Tabs count as blanks. Bytes pass unchanged.
//
// Areas and listings come from options, in order (-a starts an area, -l adds
// a listing to it), or from a folder tree (-t DIR: each folder DIR/<AREA> is
// an area, each file DIR/<AREA>/<NAME>[.ext] one of its listings, in name
// order). Names are upper-cased. A listing name needs 8 characters or more
// with a digit as its 8th; an area name is a plain name without blank or dot.
//
// -p DIR also prepares DIR as the search program's own directory for this
// host (shell/layout/program_folder.h): its folders, and the control table
// with revision 1.000 and the host folder as the setup path, with a trailing
// "/", relative to DIR when it lies below it.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kstbase/database.h"
#include "kstbase/dos_path.h"
#include "kstbase/text.h"
#include "shell/layout/program_folder.h"

namespace {

constexpr std::size_t kNameWidth = 12;
constexpr std::size_t kDescriptionWidth = 45;

const char* const kUsage =
    "Usage: mkhost [-p DIR] [-a AREA (-l NAME FILE)...]... HOSTDIR\n"
    "       mkhost [-p DIR] -t DIR HOSTDIR\n"
    "\n"
    "Builds a host setup tree in HOSTDIR (created when missing) from plain-text\n"
    "file listings: CTL/_ANAMES.DBF (the areas), AREAS/<AREA>.DBF (each area's\n"
    "listings) and DIRFILES/<d>/<NAME>.DBF (each listing; d is the 8th character\n"
    "of NAME).\n"
    "\n"
    "  -a, --area AREA          start an area; the listings that follow belong to it\n"
    "  -l, --listing NAME FILE  add the listing NAME, read from FILE, to the area\n"
    "  -t, --tree DIR           every folder DIR/AREA is an area, every file in it\n"
    "                           a listing named after the file (extension dropped)\n"
    "  -p, --program DIR        also make DIR the search program's folder for this\n"
    "                           host: CTL/_GSET.DBF naming HOSTDIR, INDEXES/0..9\n"
    "  -h, --help               show this text\n"
    "\n"
    "A listing file has one line per listing line:\n"
    "  NAME.EXT  description    a file entry (DOSNAME at most 12 characters)\n"
    "    more text              indented: a continuation line of the entry\n"
    "  -NAME.EXT description    a withdrawn entry (not indexed, nor its continuations)\n"
    "  # text                   a heading (kept, not indexed)\n"
    "Descriptions longer than 45 characters wrap into continuation lines.\n"
    "Names are upper-cased. A listing name has at least 8 characters, the 8th a\n"
    "digit (QL000001); an area name has no blank, dot or path separator.\n";

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Listing {
  std::string name;
  std::string file;
};

struct Area {
  std::string name;
  std::vector<Listing> listings;
};

// One record of a listing table.
struct Line {
  std::string type;
  std::string name;
  std::string description;
};

bool isPlainName(std::string_view name) {
  if (name.empty())
    return false;
  for (unsigned char c : name) {
    if (c <= ' ' || c == 127 || c == '/' || c == '\\' || c == ':' || c == '.')
      return false;
  }
  return true;
}

std::string checkedAreaName(std::string_view given) {
  if (!isPlainName(given))
    throw UsageError("mkhost: \"" + std::string(given) + "\" is not a usable area name");
  return text::toUpper(given);
}

std::string checkedListingName(std::string_view given) {
  if (!isPlainName(given) || given.size() < 8 || given[7] < '0' || given[7] > '9') {
    throw UsageError("mkhost: \"" + std::string(given) +
                     "\" is not a listing name (8 or more characters, the 8th a digit)");
  }
  return text::toUpper(given);
}

// ------------------------------------------------------------ listing text

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ')
    s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ')
    s.remove_suffix(1);
  return s;
}

// Pieces of at most kDescriptionWidth characters, broken at blanks where it can.
std::vector<std::string> wrap(std::string_view text) {
  std::vector<std::string> pieces;
  text = trimBlanks(text);
  while (text.size() > kDescriptionWidth) {
    std::size_t cut = text.rfind(' ', kDescriptionWidth);
    if (cut == std::string_view::npos || cut == 0)
      cut = kDescriptionWidth;
    pieces.emplace_back(trimBlanks(text.substr(0, cut)));
    text = trimBlanks(text.substr(cut));
  }
  if (!text.empty() || pieces.empty())
    pieces.emplace_back(text);
  return pieces;
}

void addDescription(std::vector<Line>& lines, const std::string& type, const std::string& name,
                    std::string_view text) {
  // A heading's overflow stays a heading; an entry's becomes its continuation.
  const std::string more = type == "00" ? "00" : "02";
  std::vector<std::string> pieces = wrap(text);
  lines.push_back({type, name, pieces[0]});
  for (std::size_t i = 1; i < pieces.size(); ++i)
    lines.push_back({more, "", pieces[i]});
}

// The records of one listing file.
std::vector<Line> readListing(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error("mkhost: " + path + " cannot be read");
  std::vector<Line> lines;
  std::string raw;
  for (int number = 1; std::getline(in, raw); ++number) {
    if (!raw.empty() && raw.back() == '\r')
      raw.pop_back();
    std::replace(raw.begin(), raw.end(), '\t', ' ');
    std::string_view line(raw);
    if (trimBlanks(line).empty())
      continue;
    if (line[0] == ' ') {
      addDescription(lines, "02", "", line);
    } else if (line[0] == '#') {
      addDescription(lines, "00", "", line.substr(1));
    } else {
      bool withdrawn = line[0] == '-';
      if (withdrawn)
        line.remove_prefix(1);
      std::size_t end = std::min(line.find(' '), line.size());
      if (end == 0 || end > kNameWidth) {
        throw std::runtime_error("mkhost: " + path + ":" + std::to_string(number) +
                                 ": a file name of 1 to 12 characters must begin the line");
      }
      addDescription(lines, withdrawn ? "-1" : "01", std::string(line.substr(0, end)),
                     line.substr(end));
    }
  }
  return lines;
}

// ------------------------------------------------------------------ tables

void makeDirectories(const std::string& path) {
  for (std::size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos == path.size() || path[pos] == '/') {
      std::string part = path.substr(0, pos);
      if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST)
        throw std::runtime_error("mkhost: cannot create the folder " + part);
    }
  }
}

std::size_t widest(const std::vector<std::string>& values) {
  std::size_t width = 8;
  for (const std::string& v : values)
    width = std::max(width, v.size());
  return width;
}

void writeOneFieldTable(EngineContext& context, const std::string& path, const char* field,
                        const std::vector<std::string>& values) {
  Database table(path, context);
  table.addField(field, 'C', static_cast<int>(widest(values)), 0);
  table.create();
  for (const std::string& v : values) {
    table.append();
    table.field(field).setText(v);
  }
  table.close();
}

void writeListingTable(EngineContext& context, const std::string& path,
                       const std::vector<Line>& lines) {
  Database table(path, context);
  table.addField("ENTRYTYPE", 'C', 2, 0);
  table.addField("DOSNAME", 'C', kNameWidth, 0);
  table.addField("DESCRIPTIO", 'C', kDescriptionWidth, 0);
  table.create();
  for (const Line& line : lines) {
    table.append();
    table.field("ENTRYTYPE").setText(line.type);
    table.field("DOSNAME").setText(line.name);
    table.field("DESCRIPTIO").setText(line.description);
  }
  table.close();
}

struct Totals {
  std::size_t listings = 0;
  std::size_t records = 0;
};

Totals writeHost(const std::string& host, const std::vector<Area>& areas) {
  EngineContext context;
  Totals totals;
  makeDirectories(host + "/CTL");
  makeDirectories(host + "/AREAS");
  std::vector<std::string> areaNames;
  for (const Area& area : areas) {
    areaNames.push_back(area.name);
    std::vector<std::string> listingNames;
    for (const Listing& listing : area.listings) {
      std::string folder = host + "/DIRFILES/" + listing.name[7];
      makeDirectories(folder);
      std::vector<Line> lines = readListing(listing.file);
      writeListingTable(context, folder + "/" + listing.name + ".DBF", lines);
      listingNames.push_back(listing.name);
      ++totals.listings;
      totals.records += lines.size();
    }
    writeOneFieldTable(context, host + "/AREAS/" + area.name + ".DBF", "DIRFILE", listingNames);
  }
  writeOneFieldTable(context, host + "/CTL/_ANAMES.DBF", "FILEAREA", areaNames);
  return totals;
}

// The setup path as the control table keeps it: the host folder with a
// trailing "/", relative to the program folder (the program makes its folder
// current) when that is shorter than the absolute path, as "host/" or "../host/".
std::string setupPathFor(const std::string& program, const std::string& host) {
  namespace fs = std::filesystem;
  fs::path absoluteHost = fs::absolute(host).lexically_normal();
  fs::path absoluteProgram = fs::absolute(program).lexically_normal();
  std::string path = absoluteHost.string();
  std::string relative = absoluteHost.lexically_relative(absoluteProgram).string();
  if (!relative.empty() && relative.size() < path.size())
    path = relative;
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  if (path.empty() || path.back() != '/')
    path += '/';
  return path;
}

std::string checkedSetupPath(const std::string& program, const std::string& host) {
  std::string setupPath = setupPathFor(program, host);
  if (setupPath.size() > static_cast<std::size_t>(control_table::kSetupPathWidth)) {
    throw std::runtime_error("mkhost: the setup path " + setupPath + " is longer than " +
                             std::to_string(control_table::kSetupPathWidth) + " characters");
  }
  return setupPath;
}

void writeProgramFolder(const std::string& program, const std::string& setupPath) {
  for (const std::string& folder : programFolders())
    makeDirectories(program + "/" + literalDosPath(folder));
  writeControlTable(program + "/" + literalDosPath(control_table::kPath), 1.0, setupPath);
}

// ------------------------------------------------------------ command line

std::vector<std::string> sortedEntries(const std::string& folder, bool wantFolders) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr)
    throw UsageError("mkhost: the folder " + folder + " cannot be read");
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    struct stat st;
    if (name[0] == '.' || ::stat((folder + "/" + name).c_str(), &st) != 0)
      continue;
    if (wantFolders ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode))
      names.push_back(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<Area> areasFromTree(const std::string& root) {
  std::vector<Area> areas;
  for (const std::string& folder : sortedEntries(root, true)) {
    Area area{checkedAreaName(folder), {}};
    for (const std::string& file : sortedEntries(root + "/" + folder, false)) {
      std::string_view name = text::before(file, '.');
      area.listings.push_back({checkedListingName(name), root + "/" + folder + "/" + file});
    }
    std::sort(area.listings.begin(), area.listings.end(),
              [](const Listing& a, const Listing& b) { return a.name < b.name; });
    areas.push_back(std::move(area));
  }
  std::sort(areas.begin(), areas.end(),
            [](const Area& a, const Area& b) { return a.name < b.name; });
  return areas;
}

void checkUnique(const std::vector<Area>& areas) {
  std::set<std::string> areaNames;
  std::set<std::string> listingNames;
  for (const Area& area : areas) {
    if (!areaNames.insert(area.name).second)
      throw UsageError("mkhost: the area " + area.name + " is given twice");
    for (const Listing& listing : area.listings) {
      if (!listingNames.insert(listing.name).second)
        throw UsageError("mkhost: the listing " + listing.name + " is given twice");
    }
  }
}

struct Options {
  std::string host;
  std::string program;
  std::vector<Area> areas;
  bool help = false;
};

Options parseOptions(int argc, char** argv) {
  Options options;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string option;  // the option whose values are being read
  auto value = [&](std::size_t& i) -> const std::string& {
    if (i + 1 >= args.size())
      throw UsageError("mkhost: " + option + " needs a value");
    return args[++i];
  };
  bool tree = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    option = arg;
    if (arg == "-h" || arg == "--help") {
      options.help = true;
    } else if (arg == "-a" || arg == "--area") {
      options.areas.push_back({checkedAreaName(value(i)), {}});
    } else if (arg == "-l" || arg == "--listing") {
      if (options.areas.empty())
        throw UsageError("mkhost: -l needs an area first (-a)");
      std::string name = checkedListingName(value(i));
      options.areas.back().listings.push_back({name, value(i)});
    } else if (arg == "-p" || arg == "--program") {
      options.program = value(i);
    } else if (arg == "-t" || arg == "--tree") {
      std::vector<Area> found = areasFromTree(value(i));
      options.areas.insert(options.areas.end(), found.begin(), found.end());
      tree = true;
    } else if (!arg.empty() && arg[0] == '-') {
      throw UsageError("mkhost: unknown option " + arg);
    } else if (options.host.empty()) {
      options.host = arg;
    } else {
      throw UsageError("mkhost: only one HOSTDIR may be given");
    }
  }
  if (!options.help && options.host.empty())
    throw UsageError("mkhost: HOSTDIR is missing");
  if (!options.help && options.areas.empty() && !tree)
    throw UsageError("mkhost: no area given (-a or -t)");
  checkUnique(options.areas);
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options options = parseOptions(argc, argv);
    if (options.help) {
      std::cout << kUsage;
      return 0;
    }
    std::string setupPath;
    if (!options.program.empty())
      setupPath = checkedSetupPath(options.program, options.host);
    Totals totals = writeHost(options.host, options.areas);
    if (!options.program.empty())
      writeProgramFolder(options.program, setupPath);
    std::cout << options.host << ": " << options.areas.size() << " areas, " << totals.listings
              << " listings, " << totals.records << " records\n";
    return 0;
  } catch (const UsageError& error) {
    std::cerr << error.what() << "\n(mkhost --help shows the usage)\n";
    return 2;
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
}
