// Bad inputs of every kind, each run through the built program as the host
// or a sysop would: what the user sees (the message on standard error and the
// exit status), and that nothing is destroyed on the way. The table of cases
// is also the table of the README's section on bad inputs: the last test
// checks that the README holds every row exactly as the program behaves.
//
// Every case starts from the same program folder: the area MAIN with the
// listing QL000001 (three file entries), its index, the request REQ.ZQS
// ("modem", searched in QL000001) and a response REQ.RES from an earlier run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "index/coding.h"
#include "index/index_check.h"
#include "index/index_file.h"
#include "kstbase/console_log.h"
#include "tests/reliability/program_folder.h"
#include "tests/support/dbf_builder.h"

namespace {

// Path of listing QL000001's index, with the slashes that ProgramFolder takes. The folder under
// INDEXES is the listing name's eighth character: `QL000001` goes to `1`, and the case with
// DIRFILE `QL00000X` expects `INDEXES\X`.
const std::string kNdx = "INDEXES/1/QL000001.NDX";
// The same path as the program writes it, with backslashes and a colon. Each index case expects
// kNdxName followed by the error text.
const std::string kNdxName = "INDEXES\\1\\QL000001.NDX: ";  // before every index error
// Lines before `<SEARCH>` hold the query words and lines after it name the listings to search,
// every line ending in CR LF. Here the word is "modem" and the listing is QL000001.
const std::string kRequest = "modem\r\n<SEARCH>\r\nQL000001.DBF Files\r\n";
// prepare writes this as REQ.RES. A failed search must leave it untouched, which oldResponseKept
// checks.
const std::string kOldResponse = "an older response\r\n";
// What kRequest gives on the base listing. A blank line comes first, then the listing line echoed,
// then one line per matching record: its number and the word in capitals. Records 1 and 2 hold
// "modem" in their descriptions and record 3 does not, so there are exactly two record lines.
const std::string kResponse = "\r\nQL000001.DBF Files\r\n1 MODEM\r\n2 MODEM\r\n";
// Tail of the message for a rejected DIRFILE. Each case puts a quote and the rejected value before
// it.
const std::string kNotAListingName =
    "\" is not a listing name (at least 8 characters, no path separator).";

// Three file entries of type "01". The third description holds bytes above 127, which the case on
// query words with such bytes finds as record 3.
std::vector<std::vector<std::string>> baseListing() {
  return {{"01", "MODEM.ZIP", "fast modem for DOS"},
          {"01", "FAX.ZIP", "fax modem tools"},
          {"01", "DEJA.ZIP", "d\xE9j\xE0 vu caf\xE9 menu"}};
}

// The index of the base listing, built once by the program itself.
const std::string& baseIndex() {
  // A function-local static, so the lambda runs on the first call only and every later case reuses
  // its bytes. Building the index with the program itself lets "Damaged index, then indexing"
  // demand the rebuilt index byte for byte.
  static const std::string bytes = [] {
    ProgramFolder folder;
    folder.area("MAIN", {"QL000001"});
    folder.listing("QL000001", baseListing());
    ProgramRun run = folder.run({"/A:MAIN"});
    // Throwing here makes every case that needs the base index fail with the program's own
    // message, rather than compare against an empty string.
    if (run.status != 0)
      throw std::runtime_error("the base index cannot be built: " + run.err);
    // The bytes are read while `folder` is still in scope; only this copy outlives the lambda.
    return folder.read(kNdx);
  }();
  return bytes;
}

// The first `keep` bytes of a table: a copy still in progress.
std::string truncatedTable(const std::string& table, std::size_t keep) {
  // A `keep` larger than the table gives the whole table back. The area case keeps 70 bytes and
  // the listing case keeps 200.
  return table.substr(0, std::min(keep, table.size()));
}

using Step = std::function<void(ProgramFolder&)>;

// One row of both the parameterised test and the README's table. The test runs `setUp` after
// prepare and `check` after the program has exited.
struct Case {
  const char* label;                   // the bad input, as the document names it
  std::vector<std::string> args;       // the command line
  Step setUp;                          // makes the bad input
  int status;                          // exit status
  std::string message;                 // standard error without its line end ("" = nothing)
  const char* seen;                    // what else the user finds, for the document
  // An empty function converts to false, so the test skips the call.
  Step check = {};                     // the files afterwards
  // Null means the document shows the arguments joined in backticks. It is set where the real
  // argument is too long to print or holds bytes the document writes as text.
  const char* shownArgs = nullptr;     // the command line as the document shows it
  const char* shownMessage = nullptr;  // the message as the document shows it
};

// For cases whose bad input is the command line alone.
Step nothing() {
  return [](ProgramFolder&) {};
}
// The lambda copies both strings, so the Step stays valid after the arguments are gone. It runs
// after prepare and overwrites what prepare wrote.
Step writeFile(const std::string& relative, const std::string& bytes) {
  return [=](ProgramFolder& f) { f.write(relative, bytes); };
}
// Replaces the REQ.ZQS that prepare wrote with kRequest.
Step request(const std::string& bytes) {
  return writeFile("REQ.ZQS", bytes);
}
// Rewrites listing QL000001 with these rows in place of baseListing.
Step listingRows(std::vector<std::vector<std::string>> rows) {
  return [=](ProgramFolder& f) { f.listing("QL000001", rows); };
}
// Rewrites area MAIN with one record per DIRFILE value; an empty vector gives a table without
// records.
Step areaRows(std::vector<std::string> dirFiles) {
  return [=](ProgramFolder& f) { f.area("MAIN", dirFiles); };
}
// For layouts the area and listing helpers do not make: a missing field, a narrow field or an
// extra field.
Step table(const std::string& relative, std::vector<FieldSpec> fields,
           std::vector<std::vector<std::string>> rows) {
  return [=](ProgramFolder& f) { writeTable(f.path(relative), fields, rows); };
}
// Replaces the index bytes outright; the empty string gives an index of 0 bytes.
Step index(const std::string& bytes) {
  return writeFile(kNdx, bytes);
}
// The base index with one int32 word (or, with width 2, one uint16) replaced.
Step patchedIndex(std::int32_t offset, std::int32_t value, int width = 4) {
  // putInt32 encodes `value` into four bytes, and the first `width` of them overwrite bytes
  // `offset` to `offset + width - 1`. For example, patchedIndex(12, 0, 2) overwrites bytes 12 and
  // 13. The length of the file and every other offset stay as they are.
  return [=](ProgramFolder& folder) {
    // A copy, so a patch never reaches the cached bytes the other cases share.
    std::string bytes = baseIndex();
    unsigned char word[4];
    putInt32(word, value);
    // std::string::replace throws std::out_of_range when `offset` is beyond the end, so an index
    // shorter than an offset fails loudly.
    bytes.replace(static_cast<std::size_t>(offset), static_cast<std::size_t>(width),
                  reinterpret_cast<const char*>(word), static_cast<std::size_t>(width));
    folder.write(kNdx, bytes);
  };
}

// Runs `a`, then `b`, on the same folder. The tree-loop case needs both a patched index and a
// different query word.
Step both(Step a, Step b) {
  return [=](ProgramFolder& f) {
    a(f);
    b(f);
  };
}

// Runs as a check, after the program has exited, against the response it left.
Step responseIs(const std::string& expected) {
  return [=](ProgramFolder& f) { EXPECT_EQ(f.read("REQ.RES"), expected); };
}
// The response prepare wrote must still be there after the run.
Step oldResponseKept() {
  return responseIs(kOldResponse);
}

// A string literal with the NUL bytes in it.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
  // N - 1 drops only the literal's own closing NUL. A `const char*` constructor would stop at the
  // first inner NUL; this keeps it, so bytes("a\0b") has three characters.
  return std::string(literal, N - 1);
}

// `n` copies of `c`, for the over-long names and words.
std::string longName(char c, std::size_t n) {
  return std::string(n, c);
}

// Indices into this vector are the test parameters and the numbers in the test names. A row added
// in the middle renumbers every later test. Building the vector only creates Steps: no program
// runs until a test calls one.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      // ------------------------------------------------------------ command lines
      {"No usable argument (`/S:` alone, unknown words)",
       {"/S:", "junk", "/D:5"},
       nothing(),
       1,
       "The menu needs a terminal. Use /S:request to answer a search request, or /A:area (with "
       "/D:n for one listing) to index an area.",
       "nothing created or changed (started from a terminal, the menu opens)"},
      {"Request that does not exist",
       {"/S:NOREQ"},
       nothing(),
       1,
       "File not found: NOREQ.ZQS",
       "no response",
       [](ProgramFolder& f) { EXPECT_FALSE(f.exists("NOREQ.RES")); }},
      {"Request name with a folder (`\\` or `/`)",
       {"/S:SUB\\REQ"},
       [](ProgramFolder& f) {
         ::mkdir(f.path("SUB").c_str(), 0777);
         // The request lies in a subfolder, so the expected response is checked at `SUB/REQ.RES`,
         // next to it.
         f.write("SUB/REQ.ZQS", kRequest);
       },
       0,
       "",
       "the response `SUB\\REQ.RES` next to the request",
       [](ProgramFolder& f) { EXPECT_EQ(f.read("SUB/REQ.RES"), kResponse); }},
      {"Request name with an extension",
       {"/S:REQ.XYZ"},
       nothing(),
       0,
       "",
       "`REQ.ZQS` is read and `REQ.RES` written",
       responseIs(kResponse)},
      {"Request name of 300 characters",
       {"/S:" + longName('R', 300)},
       nothing(),
       1,
       "File not found: " + longName('R', 300) + ".ZQS",
       "no response",
       {},
       "`/S:RRR…R` (300)",
       "File not found: RRR…R.ZQS"},
      {"Request name with bytes 128-255",
       {"/S:r\xE9q"},
       nothing(),
       1,
       "File not found: R\xE9Q.ZQS",
       "the letters a-z are upper-cased, other bytes kept (é: the byte 233)",
       {},
       "`/S:réq`",
       "File not found: RéQ.ZQS"},
      {"Area that does not exist",
       {"/A:NOAREA"},
       nothing(),
       1,
       "HOST\\AREAS\\NOAREA.DBF cannot be opened.",
       "no index changed"},
      {"Area name with folders",
       {"/A:..\\..\\MAIN"},
       nothing(),
       1,
       "HOST\\AREAS\\..\\..\\MAIN.DBF cannot be opened.",
       "the name is a path below the host folder, as written"},
      {"Area name of 5000 characters",
       {"/A:" + longName('A', 5000)},
       nothing(),
       1,
       "HOST\\AREAS\\" + longName('A', 5000) + ".DBF cannot be opened.",
       "no index changed",
       {},
       "`/A:AAA…A` (5000)",
       "HOST\\AREAS\\AAA…A.DBF cannot be opened."},
      {"Area name with a blank",
       {"/A:MAIN AREA"},
       nothing(),
       0,
       "",
       "the table name is cut at the blank: `MAIN.DBF` is indexed"},
      {"Listing number beyond the area",
       {"/A:MAIN", "/D:2"},
       nothing(),
       1,
       "HOST\\AREAS\\MAIN.DBF has no listing number 2.",
       "no index changed"},
      {"Negative listing number",
       {"/A:MAIN", "/D:-1"},
       nothing(),
       1,
       "HOST\\AREAS\\MAIN.DBF has no listing number -1.",
       "no index changed"},
      {"Listing number of 20 digits",
       {"/A:MAIN", "/D:99999999999999999999"},
       nothing(),
       1,
       "HOST\\AREAS\\MAIN.DBF has no listing number 9223372036854775807.",
       "the number is read up to its largest value"},
      {"Listing number that is not a number",
       {"/A:MAIN", "/D:X"},
       nothing(),
       0,
       "",
       "read as 0: the whole area is indexed"},
      // ------------------------------------------------------------ request files
      {"Empty request file",
       {"/S:REQ"},
       request(""),
       1,
       "Unexpected end of input file.",
       "the older response stays",
       oldResponseKept()},
      {"Request without the `<SEARCH>` line",
       {"/S:REQ"},
       request("modem\r\nfax\r\n"),
       1,
       "Unexpected end of input file.",
       "the older response stays",
       oldResponseKept()},
      {"Request of random binary bytes",
       {"/S:REQ"},
       request(std::string("\x01\xFF\x80\x00\x7F\x1B[2J\x9B\xC3", 11)),
       1,
       "Unexpected end of input file.",
       "the older response stays",
       oldResponseKept()},
      {"Request cut by Ctrl-Z before its `<SEARCH>` line",
       {"/S:REQ"},
       request("modem\r\n\x1A<SEARCH>\r\nQL000001.DBF Files\r\n"),
       1,
       "Unexpected end of input file.",
       "the older response stays",
       oldResponseKept()},
      {"Request that is a folder",
       {"/S:REQ"},
       [](ProgramFolder& f) {
         ::unlink(f.path("REQ.ZQS").c_str());
         ::mkdir(f.path("REQ.ZQS").c_str(), 0777);
       },
       1,
       "File not found: REQ.ZQS",
       "the older response stays",
       oldResponseKept()},
      {"Request that is a named pipe (FIFO)",
       {"/S:REQ"},
       [](ProgramFolder& f) {
         ::unlink(f.path("REQ.ZQS").c_str());
         ::mkfifo(f.path("REQ.ZQS").c_str(), 0666);
       },
       1,
       "File not found: REQ.ZQS",
       "no wait for a writer; the older response stays",
       oldResponseKept()},
      {"`<SEARCH>` as the last line, without line end",
       {"/S:REQ"},
       request("modem\r\n<SEARCH>"),
       0,
       "",
       "an empty response (no listing named)",
       responseIs("")},
      {"Request with old Mac line ends (CR only)",
       {"/S:REQ"},
       request("modem\r<SEARCH>\rQL000001.DBF Files\r"),
       0,
       "",
       "the whole file is one line, the `<SEARCH>` line: an empty response",
       responseIs("")},
      {"Listing names in a request: short, with folders, with `..`",
       {"/S:REQ"},
       request("modem\r\n<SEARCH>\r\nQL1 Short\r\nQL000001/x Slash\r\nQL..\\..\\CTL\\_GSET Up\r\n"
               "QL\\..\\..\\QL000001 Up\r\nQL000001.DBF Files\r\n"),
       0,
       "",
       "such listings are skipped like listings without an index",
       responseIs(kResponse)},
      {"Listing name of 300 characters in a request",
       {"/S:REQ"},
       request("modem\r\n<SEARCH>\r\nQL" + longName('1', 298) + " Long\r\nQL000001.DBF Files\r\n"),
       0,
       "",
       "skipped like a listing without an index",
       responseIs(kResponse)},
      {"Group line of 1 MB (one long word, 50,000 more after AND)",
       {"/S:REQ"},
       [](ProgramFolder& f) {
         // 500,000 letters, then 50,000 terms of the form " AND W<i>". With each term about 11
         // bytes, the line comes to about 1 MB.
         std::string line = longName('M', 500000);
         for (int i = 0; i < 50000; ++i)
           line += " AND W" + std::to_string(i);
         f.write("REQ.ZQS", line + "\r\n<SEARCH>\r\nQL000001.DBF Files\r\n");
       },
       0,
       "",
       "an empty response (no record holds the words)",
       responseIs("")},
      {"Query words with bytes 128-255",
       {"/S:REQ"},
       request("d\xE9j\xE0\r\n<SEARCH>\r\nQL000001.DBF F\xEEles\r\n"),
       0,
       "",
       "found: the bytes are compared as they are; the response echoes them",
       responseIs("\r\nQL000001.DBF F\xEEles\r\n3 D\xE9J\xE0\r\n")},
      {"Query word with a NUL byte",
       {"/S:REQ"},
       request(bytes("modem\0xyz\r\n<SEARCH>\r\nQL000001.DBF Files\r\n")),
       0,
       "",
       "the word counts up to the NUL byte; the response echoes it whole",
       responseIs(bytes("\r\nQL000001.DBF Files\r\n1 MODEM\0XYZ\r\n2 MODEM\0XYZ\r\n"))},
      {"The same listing named 2000 times",
       {"/S:REQ"},
       [](ProgramFolder& f) {
         // 2000 identical listing lines after one query word. The check expects exactly 2000 times
         // kResponse's length, so each line gives one full block, with no merging of duplicates.
         std::string text = "modem\r\n<SEARCH>\r\n";
         for (int i = 0; i < 2000; ++i)
           text += "QL000001.DBF Files\r\n";
         f.write("REQ.ZQS", text);
       },
       0,
       "",
       "2000 blocks in the response, one per line",
       [](ProgramFolder& f) { EXPECT_EQ(f.read("REQ.RES").size(), 2000 * kResponse.size()); }},
      // ------------------------------------------------------------ host tables
      {"Area table of 0 bytes",
       {"/A:MAIN"},
       writeFile("HOST/AREAS/MAIN.DBF", ""),
       1,
       "HOST\\AREAS\\MAIN.DBF cannot be opened.",
       "no index changed"},
      {"Area table of random bytes",
       {"/A:MAIN"},
       writeFile("HOST/AREAS/MAIN.DBF", "\x03\x7F\x01\x01garbage that is no table"),
       1,
       "HOST\\AREAS\\MAIN.DBF cannot be opened.",
       "no index changed"},
      {"Area table cut short (a copy in progress)",
       {"/A:MAIN"},
       [](ProgramFolder& f) {
         // Keeps the first 70 bytes of the area table that prepare wrote.
         f.write("HOST/AREAS/MAIN.DBF", truncatedTable(f.read("HOST/AREAS/MAIN.DBF"), 70));
       },
       1,
       "HOST\\AREAS\\MAIN.DBF cannot be opened.",
       "no index changed"},
      {"Area table that is a folder",
       {"/A:MAIN"},
       [](ProgramFolder& f) {
         ::unlink(f.path("HOST/AREAS/MAIN.DBF").c_str());
         ::mkdir(f.path("HOST/AREAS/MAIN.DBF").c_str(), 0777);
       },
       1,
       "HOST\\AREAS\\MAIN.DBF cannot be opened.",
       "no index changed"},
      {"Area table without the field DIRFILE",
       {"/A:MAIN"},
       table("HOST/AREAS/MAIN.DBF", {{"LISTING", 'C', 16}}, {{"QL000001"}}),
       1,
       "DIRFILE: Invalid Field.",
       "no index changed"},
      {"Area table without records",
       {"/A:MAIN"},
       areaRows({}),
       0,
       "",
       "only `Indexing Area: MAIN` on standard output"},
      {"DIRFILE blank",
       {"/A:MAIN"},
       areaRows({""}),
       1,
       "\"" + kNotAListingName,
       "no index changed"},
      {"DIRFILE shorter than 8 characters",
       {"/A:MAIN"},
       areaRows({"QL1"}),
       1,
       "\"QL1" + kNotAListingName,
       "no index changed"},
      {"DIRFILE with a NUL byte",
       {"/A:MAIN"},
       [](ProgramFolder& f) {
         // `@` is the fifth character of `QL00@X`, at index 4. find locates it in the raw table
         // bytes and the NUL replaces it there, after the writer has run.
         f.area("MAIN", {"QL00@X"});  // the table writer stops at a NUL: put it in after
         std::string table = f.read("HOST/AREAS/MAIN.DBF");
         table[table.find("QL00@X") + 4] = '\0';
         f.write("HOST/AREAS/MAIN.DBF", table);
       },
       1,
       "\"QL00\\0X" + kNotAListingName,
       "the byte is shown as `\\0`; no index changed"},
      {"DIRFILE with folders",
       {"/A:MAIN"},
       areaRows({"..\\QL000001"}),
       1,
       "\"..\\QL000001" + kNotAListingName,
       "no index changed"},
      {"DIRFILE whose 8th character is not a digit",
       {"/A:MAIN"},
       areaRows({"QL00000X"}),
       1,
       "INDEXES\\X\\QL00000X.$$$ cannot be created.",
       "the index folders are `INDEXES\\0` to `INDEXES\\9` only"},
      {"DIRFILE with bytes 128-255",
       {"/A:MAIN"},
       areaRows({"QL00000\xE9"}),
       1,
       "INDEXES\\\xE9\\QL00000\xE9.$$$ cannot be created.",
       "no index changed (é: the byte 233)",
       {},
       nullptr,
       "INDEXES\\é\\QL00000é.$$$ cannot be created."},
      {"Listing table missing",
       {"/A:MAIN"},
       [](ProgramFolder& f) { ::unlink(f.path("HOST/DIRFILES/1/QL000001.DBF").c_str()); },
       1,
       "HOST\\DIRFILES\\1\\QL000001.DBF cannot be opened.",
       "the old index stays; an empty `.$$$` is left for the next run"},
      {"Listing table of 0 bytes",
       {"/A:MAIN"},
       writeFile("HOST/DIRFILES/1/QL000001.DBF", ""),
       1,
       "HOST\\DIRFILES\\1\\QL000001.DBF cannot be opened.",
       "the old index stays"},
      {"Listing table cut short (a copy in progress)",
       {"/A:MAIN"},
       [](ProgramFolder& f) {
         // Keeps the first 200 bytes of the listing table that prepare wrote.
         const std::string path = "HOST/DIRFILES/1/QL000001.DBF";
         f.write(path, truncatedTable(f.read(path), 200));
       },
       1,
       "HOST\\DIRFILES\\1\\QL000001.DBF cannot be opened.",
       "the old index stays"},
      {"Listing table in an older dBASE layout (dBASE II)",
       {"/A:MAIN"},
       writeFile("HOST/DIRFILES/1/QL000001.DBF",
                 std::string("\x02\x01\x00\x30", 4) + std::string(600, ' ')),
       1,
       "HOST\\DIRFILES\\1\\QL000001.DBF cannot be opened.",
       "the old index stays"},
      {"Listing table that is a named pipe (FIFO)",
       {"/A:MAIN"},
       [](ProgramFolder& f) {
         ::unlink(f.path("HOST/DIRFILES/1/QL000001.DBF").c_str());
         ::mkfifo(f.path("HOST/DIRFILES/1/QL000001.DBF").c_str(), 0666);
       },
       1,
       "HOST\\DIRFILES\\1\\QL000001.DBF cannot be opened.",
       "no wait for a writer; the old index stays"},
      {"Listing table without DESCRIPTIO",
       {"/A:MAIN"},
       table("HOST/DIRFILES/1/QL000001.DBF", {{"ENTRYTYPE", 'C', 2}, {"DOSNAME", 'C', 12}},
             {{"01", "A.ZIP"}}),
       1,
       "DESCRIPTIO: Invalid Field.",
       "the old index stays"},
      {"Listing table whose ENTRYTYPE is 1 character wide",
       {"/A:MAIN"},
       table("HOST/DIRFILES/1/QL000001.DBF",
             {{"ENTRYTYPE", 'C', 1}, {"DOSNAME", 'C', 12}, {"DESCRIPTIO", 'C', 45}},
             {{"0", "A.ZIP", "words"}}),
       1,
       "HOST\\DIRFILES\\1\\QL000001.DBF: ENTRYTYPE is narrower than two characters.",
       "the old index stays"},
      {"Listing table without records",
       {"/A:MAIN"},
       listingRows({}),
       0,
       "",
       "an index without words replaces the old one",
       [](ProgramFolder& f) { EXPECT_EQ(f.read(kNdx).size(), 322u); }},
      {"Descriptions of 254 characters, bytes 128-255",
       {"/A:MAIN"},
       table("HOST/DIRFILES/1/QL000001.DBF",
             {{"ENTRYTYPE", 'C', 2}, {"DOSNAME", 'C', 12}, {"DESCRIPTIO", 'C', 254}},
             {{"01", "A.ZIP",
               "\xE9t\xE9 caf\xE9 " + longName('x', 30) + " beyond " + longName('y', 200)}}),
       0,
       "",
       "only the first 45 characters count; a word must start with A-Z, a-z or 0-9",
       [](ProgramFolder& f) {
         // The description's first 45 characters end at the fifth letter of "beyond". The bytes
         // before it are 3 + 1 + 4 + 1 + 30 + 1 = 40, and "beyond" is the 41st to 46th character.
         // So "beyond" is never indexed, and the query with the word after "caf" finds only record
         // 1.
         f.write("REQ.ZQS", "caf\xE9\r\nbeyond\r\n<SEARCH>\r\nQL000001.DBF Files\r\n");
         // ASSERT inside the lambda returns from the check only; the case's own expectations still
         // run.
         ASSERT_EQ(f.run({"/S:REQ"}).status, 0);
         EXPECT_EQ(f.read("REQ.RES"), "\r\nQL000001.DBF Files\r\n1 CAF\xE9\r\n");
       }},
      {"Control table of 0 bytes",
       {"/S:REQ"},
       writeFile("CTL/_GSET.DBF", ""),
       1,
       "CTL\\_GSET.DBF cannot be opened.",
       "every run ends so, searches too",
       oldResponseKept()},
      {"Control table without ZARSETPATH",
       {"/S:REQ"},
       table("CTL/_GSET.DBF", {{"REVISION", 'N', 6, 3}}, {{"1.000"}}),
       1,
       "ZARSETPATH: Invalid Field.",
       "every run ends so, searches too",
       oldResponseKept()},
      {"Host folder (ZARSETPATH) that does not exist",
       {"/A:MAIN"},
       table("CTL/_GSET.DBF", {{"REVISION", 'N', 6, 3}, {"ZARSETPATH", 'C', 45}},
             {{"1.000", "NOWHERE\\"}}),
       1,
       "NOWHERE\\AREAS\\MAIN.DBF cannot be opened.",
       "searches are not affected"},
      // ------------------------------------------------------------ index files
      {"Index of 0 bytes",
       {"/S:REQ"},
       index(""),
       1,
       kNdxName + "[READERR] Read error",
       "the older response stays",
       oldResponseKept()},
      {"Index cut short",
       {"/S:REQ"},
       [](ProgramFolder& f) { f.write(kNdx, baseIndex().substr(0, 500)); },
       1,
       kNdxName + "[READERR] Read error",
       "the older response stays",
       oldResponseKept()},
      {"Index with an unknown free-space node size",
       {"/S:REQ"},
       patchedIndex(8, 100),
       1,
       kNdxName + "[FLIST] Free list size error: expected 266, got 100",
       "the older response stays",
       oldResponseKept()},
      {"Index with a bad magic number",
       {"/S:REQ"},
       patchedIndex(12, 0, 2),
       1,
       kNdxName + "[MAGIC] Bad magic number: 0 (should be 4661)",
       "the older response stays",
       oldResponseKept()},
      {"Index with a bad tree node",
       {"/S:REQ"},
       patchedIndex(338, 99),
       1,
       kNdxName + "[BADNODE] Bad node at 338: count 99 (should be 1 to 20)",
       "the older response stays",
       oldResponseKept()},
      {"Index whose tree leads in a circle",
       {"/S:REQ"},
       both(patchedIndex(342, 338), request("aaaa\r\n<SEARCH>\r\nQL000001.DBF Files\r\n")),
       1,
       kNdxName + "[TREELOOP] Tree loops at node 338",
       "the older response stays",
       oldResponseKept()},
      {"Index whose chain leads in a circle",
       {"/S:REQ"},
       patchedIndex(842, 842),
       1,
       kNdxName + "[CHAINLOOP] The chain at 842 loops",
       "the older response stays",
       oldResponseKept()},
      {"Index that is a folder",
       {"/S:REQ"},
       [](ProgramFolder& f) {
         ::unlink(f.path(kNdx).c_str());
         ::mkdir(f.path(kNdx).c_str(), 0777);
       },
       0,
       "",
       "the listing is skipped like one without an index",
       responseIs("")},
      {"Index folders that are a plain file",
       {"/S:REQ"},
       [](ProgramFolder& f) {
         // Removes the whole index tree and puts a plain file in its place, so no path under
         // INDEXES can be opened.
         std::filesystem::remove_all(f.path("INDEXES"));
         f.write("INDEXES", "");
       },
       1,
       kNdxName + "[READERR] Read error",
       "an index may be there: no answer without it; the older response stays",
       oldResponseKept()},
      {"Index whose chain holds 100,000 record numbers outside 0 to 16,777,215",
       {"/S:REQ"},
       [](ProgramFolder& f) {
         ::unlink(f.path(kNdx).c_str());
         StringSink notes;  // the words' notes of addOccurrence
         // Sends the log to `notes` while the index is built here, so the notes addOccurrence
         // writes stay out of the test output.
         consoleLog().setSink(&notes, false);
         // Builds the index in-process, without the program, so the record numbers can be ones the
         // program would never write.
         IndexFile index(f.path(kNdx), IndexMode::Build);
         // Record numbers -3, -6, ..., -300000, added in descending order, are all below 0.
         for (std::int32_t i = 1; i <= 100000; ++i)
           index.addOccurrence("MODEM", -i * 3);
         index.close();
         // The log is flushed and its sink reset while `notes` still exists, so the log never
         // points at a destroyed object.
         consoleLog().flush();
         consoleLog().setSink(nullptr, false);
       },
       0,
       "",
       "each record listed once, in ascending order (in linear time)",
       [](ProgramFolder& f) {
         // 100,002 line feeds: the blank first line, the listing line and one line per record.
         // Ascending order puts -300000, the smallest, first.
         const std::string response = f.read("REQ.RES");
         EXPECT_EQ(std::count(response.begin(), response.end(), '\n'), 100002);
         EXPECT_TRUE(response.starts_with("\r\nQL000001.DBF Files\r\n-300000 MODEM\r\n"));
       }},
      {"Damaged index, then indexing",
       {"/A:MAIN"},
       patchedIndex(338, 99),
       0,
       "",
       "the old index is not read: a new one replaces it",
       [](ProgramFolder& f) { EXPECT_EQ(f.read(kNdx), baseIndex()); }},
      {"`.$$$` left by a killed run",
       {"/S:REQ"},
       writeFile("INDEXES/1/QL000001.$$$", "half an index"),
       0,
       "",
       "searches do not look at it; the next indexing run of the listing discards it",
       responseIs(kResponse)},
  };
  // The same vector on every call, so both the test suite and the document test see one table.
  return all;
}

// Joins with single spaces and no leading blank: {"/A:MAIN", "/D:2"} gives "/A:MAIN /D:2".
std::string joined(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args)
    out += (out.empty() ? "" : " ") + a;
  return out;
}

// The case as a row of the document's table.
std::string markdownRow(const Case& c) {
  // Example: "Listing number beyond the area" gives "| Listing number beyond the area | `/A:MAIN
  // /D:2` | `HOST\AREAS\MAIN.DBF has no listing number 2.`; no index changed | 1 |".
  std::string args = c.shownArgs != nullptr ? c.shownArgs : "`" + joined(c.args) + "`";
  std::string message = c.shownMessage != nullptr ? c.shownMessage : c.message;
  // With no message, the third column holds only `seen`, without backticks or a semicolon.
  std::string seen = message.empty() ? c.seen : "`" + message + "`; " + c.seen;
  return "| " + std::string(c.label) + " | " + args + " | " + seen + " | " +
         std::to_string(c.status) + " |";
}

// The base state every case starts from.
void prepare(ProgramFolder& folder) {
  // Writes the area first, then the listing, then the cached index, so no case pays for an
  // indexing run before its own.
  folder.area("MAIN", {"QL000001"});
  folder.listing("QL000001", baseListing());
  folder.write(kNdx, baseIndex());
  // The request and an older response are both present, so every search case can tell a new
  // response from a kept one.
  folder.write("REQ.ZQS", kRequest);
  folder.write("REQ.RES", kOldResponse);
}

// One test per row of the table, named after its number and label.
class BadInputTest : public ::testing::TestWithParam<std::size_t> {};

// Example: row 1, "Request that does not exist", becomes "01_RequestThatDoesNotExist". The number
// keeps names unique even if two labels reduce to the same letters.
std::string rowName(const ::testing::TestParamInfo<std::size_t>& row) {
  char number[8];
  // `%02zu` pads the number to two digits, so the names sort in table order up to row 99.
  std::snprintf(number, sizeof number, "%02zu_", row.param);
  std::string name = number;
  bool wordStart = true;
  for (const char* p = cases()[row.param].label; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    // Any other byte starts a new word and is dropped: blanks, punctuation, backticks and bytes
    // above 127. In the default C locale isalnum is 0 for those bytes, so only letters, digits and
    // the underscore reach the name.
    if (std::isalnum(c) == 0) {
      wordStart = true;
      continue;
    }
    // The first letter of each word is upper-cased and the rest kept as written.
    name += static_cast<char>(wordStart ? std::toupper(c) : c);
    wordStart = false;
  }
  return name;
}

TEST_P(BadInputTest, EndsWithAResultOrAClearMessage) {
  const Case& c = cases()[GetParam()];
  SCOPED_TRACE(c.label);
  ProgramFolder folder;
  prepare(folder);
  // The bad input is made after prepare, so it replaces or damages one part of the base state.
  c.setUp(folder);
  // Taken after setUp, so a damaged index the case wrote is the baseline that "nothing destroyed"
  // compares against.
  const std::string indexBefore = folder.exists(kNdx) ? folder.read(kNdx) : "";
  ProgramRun run = folder.run(c.args);
  EXPECT_EQ(run.status, c.status);
  // The program writes the message followed by a single line feed, or nothing at all.
  EXPECT_EQ(run.err, c.message.empty() ? "" : c.message + "\n");
  if (c.check)
    c.check(folder);
  // Only the first argument decides the mode. Row 0 starts with `/S:`, so it counts as a search.
  const bool search = c.args.front().starts_with("/S:");
  // A search, or any failed run, must leave the index exactly as before; an index that was absent
  // must still be absent.
  if (search || run.status != 0) {
    // Nothing was destroyed: a search writes no index, a failed run keeps the old one.
    EXPECT_EQ(folder.exists(kNdx) ? folder.read(kNdx) : "", indexBefore);
  } else {
    // A successful indexing run must leave an index that checkIndex accepts.
    EXPECT_TRUE(checkIndex(folder.path(kNdx)).ok());
  }
  // Whatever the outcome, no run may leave REQ.TMP behind.
  EXPECT_FALSE(folder.exists("REQ.TMP"));
}

// One test per row, from 0 to the table's size minus one, each named by rowName.
INSTANTIATE_TEST_SUITE_P(Table, BadInputTest, ::testing::Range<std::size_t>(0, cases().size()),
                         rowName);

TEST(BadInputDocumentTest, ListsEveryCaseAsTheProgramBehaves) {
  // The document is read from the source tree, so it is checked as committed.
  const std::string document = readFileBytes(ZAR_SOURCE_DIR "/README.md");
  std::string missing;
  for (const Case& c : cases()) {
    const std::string row = markdownRow(c);
    // The row must be followed by a line feed, so a document line that merely starts with the row
    // does not count.
    if (document.find(row + "\n") == std::string::npos)
      missing += row + "\n";
  }
  // Every missing or differing row is collected first, then all are reported in one failure, ready
  // to paste.
  if (!missing.empty())
    ADD_FAILURE() << "rows of the README's bad-inputs tables to write or correct:\n" << missing;
}

}  // namespace
