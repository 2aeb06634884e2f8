/*
 * Drives ListingIndexer over listing tables written into the fixture's host tree. Each test checks
 * the console trace of the record walk, the words found in the finished index, and that the index
 * equals, byte for byte, one built directly through IndexFile. The cases cover entry types,
 * withdrawn records with their continuation lines, Escape between records, failures that must keep
 * the old index, refused listing names, and files found whatever the case of their names. In these
 * tests indexListing returns true only when a key aborted the run.
 */
#include "indexer/listing_indexer.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "indexer/host_paths.h"
#include "kstbase/system_error.h"
#include "tests/indexer/indexer_fixture.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/expect_error.h"
#include "tests/support/test_case.h"

namespace {

using Records = std::vector<std::int32_t>;

// Lists a folder's entries but leaves out names starting with a dot, which also drops "." and
// "..". The names are sorted so comparisons do not depend on readdir order, and a folder that
// cannot be opened gives an empty list.
std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] != '.')
        names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(IndexerTest, IndexesEachEntryTypeUnderItsOwnRecordNumber) {
  listing("QL000001", {
                          {"01", "FILE.ZIP", "Archive tool, version 2 (zip)"},
                          {"02", "", "more words: archive again"},
                          {"00", "NOTE.TXT", "nothing here"},
                          {"-1", "OLD.ZIP", "withdrawn words"},
                          {"x2", "", "withdrawn continuation"},
                          {"-2", "", "more withdrawn"},
                          {"A3", "", "other kind words words"},
                          {"A1", "", "blank name"},
                      });
  // A stale index and a stale .$$$ are planted first: the run must replace the first and remove
  // the second.
  writeFileBytes(ndx("QL000001"), "the old index");
  writeFileBytes(building("QL000001"), "left by a failed run");

  // false means the run was not aborted.
  EXPECT_FALSE(ListingIndexer(host_, "QL000001").indexListing());

  // In the trace, + marks a word added new and - marks a word already in the index, whatever its
  // case. Records 3 and 4 are walked without words, and records 5 and 6 are skipped along with the
  // withdrawn record 4. The blank name of record 8 is indexed as an empty word.
  EXPECT_EQ(console(),
            "Record: 1 +FILE.ZIP +Archive +tool +version +zip\n"
            "Record: 2 +more +words -archive +again\n"
            "Record: 3\n"
            "Record: 4\n"
            "Record: 7 +other +kind -words -words\n"
            "Record: 8 + +blank +name\n");
  // After a good run no .$$$ is left behind.
  EXPECT_FALSE(fileExists(building("QL000001")));
  EXPECT_EQ(occurrences("QL000001", "ARCHIVE"), (Records{1, 2}));
  // Record 7 holds "words" twice, but occurrences gives distinct records, so 7 appears only once.
  EXPECT_EQ(occurrences("QL000001", "words"), (Records{2, 7}));
  EXPECT_EQ(occurrences("QL000001", "file.zip"), (Records{1}));
  // "2" from "version 2" is missing because one-character words are dropped by the description
  // word filter, like "1" in its own test.
  for (const char* absent : {"withdrawn", "continuation", "nothing", "NOTE.TXT", "2"}) {
    EXPECT_EQ(occurrences("QL000001", absent), Records{}) << absent;
  }
  // Byte for byte the index of these occurrences, in this order.
  EXPECT_EQ(readFileBytes(ndx("QL000001")), referenceIndex("REF.NDX", {{"FILE.ZIP", 1},
                                                                       {"Archive", 1},
                                                                       {"tool", 1},
                                                                       {"version", 1},
                                                                       {"zip", 1},
                                                                       {"more", 2},
                                                                       {"words", 2},
                                                                       {"archive", 2},
                                                                       {"again", 2},
                                                                       {"other", 7},
                                                                       {"kind", 7},
                                                                       {"words", 7},
                                                                       {"words", 7},
                                                                       {"", 8},
                                                                       {"blank", 8},
                                                                       {"name", 8}}));
}

// Each input is the column of entry types, one per record. In the expected trace a record printed
// without words was walked but not indexed, and a number that never appears was skipped.
TEST_F(IndexerTest, SkipsWithdrawnEntriesWithTheirContinuationLines) {
  // Each record's DOSNAME is N<record>; a row shows the console of the walk.
  const TestCase<std::vector<std::string>, std::string> cases[] = {
      {{"-1", "x2", "x2", "-1", "x1"}, "Record: 1\nRecord: 4\nRecord: 5 +N5\n"},
      {{"01", "-1"}, "Record: 1 +N1\nRecord: 2\n"},  // a "-" record ends the table
      {{"-1", "02", "01", "02"}, "Record: 1\nRecord: 3 +N3\nRecord: 4\n"},
      {{"-2", "-2", "x1"}, "Record: 1\nRecord: 3 +N3\n"},
      {{"-1", "x3", "x2"}, "Record: 1\nRecord: 2\nRecord: 3\n"},
      {{}, ""},  // an empty listing: an index without words
  };
  // Every case rewrites the same listing and clears the console, so each trace belongs to that
  // case alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.input));
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < c.input.size(); ++i)
      rows.push_back({c.input[i], "N" + std::to_string(i + 1), ""});
    listing("QL000002", rows);
    out_.clear();
    EXPECT_FALSE(ListingIndexer(host_, "QL000002").indexListing());
    EXPECT_EQ(console(), c.result);
  }
  // The last case is the empty listing, so the index left behind must equal one built with no
  // words.
  EXPECT_EQ(readFileBytes(ndx("QL000002")), referenceIndex("EMPTY.NDX", {}));
}

TEST_F(IndexerTest, EscapeBetweenRecordsAbortsAndKeepsTheOldIndex) {
  listing("QL000003", {{"01", "A.ZIP", ""}, {"01", "B.ZIP", ""}, {"01", "C.ZIP", ""}});
  writeFileBytes(ndx("QL000003"), "the old index");
  // One key is polled before each record: 'x' is ignored and record 1 runs, the empty poll lets
  // record 2 run, and Escape stops the run before record 3.
  keys_.add({'x', 0, 27});  // another key is read and ignored; nothing; Escape

  // true reports the abort.
  EXPECT_TRUE(ListingIndexer(host_, "QL000003").indexListing());

  EXPECT_EQ(console(), "Record: 1 +A.ZIP\nRecord: 2 +B.ZIP\nAborted...\n");
  // An aborted run leaves the old index untouched and removes its .$$$.
  EXPECT_EQ(readFileBytes(ndx("QL000003")), "the old index");
  EXPECT_FALSE(fileExists(building("QL000003")));
}

TEST_F(IndexerTest, AFailedRunKeepsTheOldIndex) {
  struct Row {
    std::string name;
    std::function<void()> setUp;
    std::string message;
    bool buildingLeft;  // the ".$$$" stays for the next run to delete
    // Rows that delete the old index in their setUp turn this off, so the old index is not
    // compared for them.
    bool oldIndex = true;
  };
  // The rows cover five failures: a listing with no table, a table without DESCRIPTIO, an
  // ENTRYTYPE one character wide, a missing index folder so the .$$$ cannot be created, and a
  // folder sitting on the .NDX path so the final rename fails.
  const Row rows[] = {
      {"QL000001", [] {}, "HOST\\DIRFILES\\1\\QL000001.DBF cannot be opened.", true},
      {"QL000002",
       [] {
         writeTable("HOST/DIRFILES/2/QL000002.DBF", {{"ENTRYTYPE", 'C', 2}, {"DOSNAME", 'C', 12}},
                    {{"01", "A.ZIP"}});
       },
       "DESCRIPTIO: Invalid Field.", true},
      {"QL000003",
       [] {
         writeTable("HOST/DIRFILES/3/QL000003.DBF",
                    {{"ENTRYTYPE", 'C', 1}, {"DOSNAME", 'C', 12}, {"DESCRIPTIO", 'C', 45}},
                    {{"0", "A.ZIP", "words"}});
       },
       "HOST\\DIRFILES\\3\\QL000003.DBF: ENTRYTYPE is narrower than two characters.", true},
      {"QL000004",
       [] {
         // With the index folder gone the .$$$ cannot be created, so none is left behind.
         writeListing("HOST/DIRFILES/4/QL000004.DBF", {{"01", "A.ZIP", ""}});
         ::unlink("INDEXES/4/QL000004.NDX");
         ::rmdir("INDEXES/4");
       },
       "INDEXES\\4\\QL000004.$$$ cannot be created.", false, false},
      {"QL000006",
       [] {
         writeListing("HOST/DIRFILES/6/QL000006.DBF", {{"01", "A.ZIP", ""}});
         ::unlink("INDEXES/6/QL000006.NDX");  // a folder in the way of the rename
         ::mkdir("INDEXES/6/QL000006.NDX", 0777);
         // A file inside the folder keeps it from being empty, so the .$$$ cannot be renamed over
         // it.
         writeFileBytes("INDEXES/6/QL000006.NDX/KEEP", "");
       },
       "INDEXES\\6\\QL000006.$$$ cannot be moved to INDEXES\\6\\QL000006.NDX.", true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The old index is written before setUp, and the QL000004 and QL000006 rows then delete it
    // again.
    writeFileBytes(ndx(row.name), "the old index");
    row.setUp();
    EXPECT_EQ(errorOf([&] { ListingIndexer(host_, row.name).indexListing(); }), row.message);
    // The first three rows fail on the listing, yet the .$$$ is there, so it is created before the
    // listing is read.
    EXPECT_EQ(fileExists(building(row.name)), row.buildingLeft);
    if (row.oldIndex) {
      EXPECT_EQ(readFileBytes(ndx(row.name)), "the old index");
    }
  }
}

TEST_F(IndexerTest, RefusesListingNamesThatAreNotPlainFileNames) {
  // The refused names are an empty name, a name of seven characters, a name that leaves seven once
  // cut at its dot, relative and slashed paths, a drive prefix, and a name with a tab in it.
  const std::string names[] = {"",
                               "QL00001",
                               "QL00001.DBF",  // the name is cut at its first dot
                               "..\\..\\QL000001",
                               "QL/000001",
                               "C:QL000001",
                               std::string("QL0000\t01")};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(errorOf([&] { ListingIndexer(host_, name); }),
              "\"" + name + "\" is not a listing name (at least 8 characters, no path separator).");
  }
  // A refused name must not create anything in any index folder.
  for (char d = '0'; d <= '9'; ++d)
    EXPECT_EQ(filesIn(std::string("INDEXES/") + d), std::vector<std::string>{});
}

TEST_F(IndexerTest, FindsAHostTreeAndAnIndexWhateverTheCaseOfTheirNames) {
  // A tree copied from DOS in lower case, an old index in lower case.
  for (const char* folder : {"doshost", "doshost/dirfiles", "doshost/dirfiles/5"})
    ::mkdir(folder, 0777);
  writeListing("doshost/dirfiles/5/ql000005.dbf", {{"01", "A.ZIP", "alpha"}});
  writeFileBytes("INDEXES/5/ql000005.ndx", "the old index");
  // The host root is given in upper case while the tree on disk is in lower case.
  host_ = HostPaths("DOSHOST\\");

  // "QL000005.DBF" is accepted because cutting it at the dot leaves eight characters.
  EXPECT_FALSE(ListingIndexer(host_, "QL000005.DBF").indexListing());

  // The new index takes the existing lower-case file name instead of adding an upper-case one, and
  // no .$$$ remains.
  EXPECT_EQ(filesIn("INDEXES/5"), std::vector<std::string>{"ql000005.ndx"});
  EXPECT_EQ(readFileBytes("INDEXES/5/ql000005.ndx"),
            referenceIndex("REF.NDX", {{"A.ZIP", 1}, {"alpha", 1}}));
}

}  // namespace
