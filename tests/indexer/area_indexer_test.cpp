/*
 * These tests drive indexArea and indexSingleListing against a host tree the fixture builds. SetUp
 * writes three listing tables and routes screen output to a MemoryScreen. Each test declares an
 * area table, runs the indexer, then compares the console text, the index files, and whether the
 * build lock files remain. The worker count comes from the environment variable kWorkersVariable,
 * which TearDown unsets so that no setting carries into the next test. Errors are captured as
 * message text by errorOf.
 */
#include "indexer/area_indexer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <functional>

#include "indexer/host_paths.h"
#include "indexer/indexing_workers.h"
#include "kstbase/system_error.h"
#include "kstio/memory_screen.h"
#include "tests/indexer/indexer_fixture.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/expect_error.h"
#include "tests/support/test_case.h"

namespace {

class AreaIndexerTest : public IndexerTest {
 protected:
  // QL000002's second record has an empty file name, and QL000013's only record has an empty
  // description.
  void SetUp() override {
    IndexerTest::SetUp();
    setScreen(&screen_);
    listing("QL000001", {{"01", "A.ZIP", "alpha"}});
    listing("QL000002", {{"01", "B.ZIP", "beta"}, {"02", "", "more beta"}});
    listing("QL000013", {{"01", "C.ZIP", ""}});
  }
  // The screen is detached before the screen_ member is destroyed.
  void TearDown() override {
    ::unsetenv(kWorkersVariable);
    setScreen(nullptr);
    IndexerTest::TearDown();
  }

  MemoryScreen screen_;
};

TEST_F(AreaIndexerTest, IndexesEveryListingOfTheAreaOnAClearedScreen) {
  // The entry "  QL000002.DBF " reaches the console as "QL000002.DBF", without the blanks. The
  // screen starts with attribute 0x1E and stray text; afterwards row 0 is blank, the attribute is
  // 15 and the cursor sits at the top left.
  area("MAIN", {"QL000001", "  QL000002.DBF ", "QL000013"});
  screen_.setAttribute(0x1E);
  screen_.writeString("left over");

  // False here contrasts with the Escape test, where indexArea returns true.
  EXPECT_FALSE(indexArea(host_, "MAIN"));

  EXPECT_EQ(console(),
            "Indexing Area: MAIN\n"
            "Indexing Directory: QL000001\n"
            "Record: 1 +A.ZIP +alpha\n"
            "Indexing Directory: QL000002.DBF\n"
            "Record: 1 +B.ZIP +beta\n"
            "Record: 2 +more -beta\n"
            "Indexing Directory: QL000013\n"
            "Record: 1 +C.ZIP\n");
  EXPECT_EQ(occurrences("QL000002", "beta"), (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(fileExists(ndx("QL000013")));
  EXPECT_EQ(screen_.row(0), std::string(80, ' '));
  EXPECT_EQ(screen_.cell(0, 0).attribute, 15);
  EXPECT_EQ(screen_.attribute(), 15);
  EXPECT_EQ(screen_.cursorColumn() + screen_.cursorRow(), 0);
}

TEST_F(AreaIndexerTest, AnEmptyAreaOnlyAnnouncesItself) {
  // An area with no entries prints only its heading and returns false.
  area("EMPTY", {});
  EXPECT_FALSE(indexArea(host_, "EMPTY"));
  EXPECT_EQ(console(), "Indexing Area: EMPTY\n");
}

// Holds the build lock of a listing the way another run would, until Escape
// is handed out: the keyboard answers Escape once the console shows that the
// area waits for the listing, then lets the listing go.
class EscapeWhileWaiting : public Keyboard {
 public:
  // Creates the listing's build lock file if needed and holds an exclusive flock on it, as a
  // concurrent run would.
  EscapeWhileWaiting(const StringSink& console, const std::string& building)
      : console_(console), fd_(::open(building.c_str(), O_RDWR | O_CREAT, 0666)) {
    EXPECT_EQ(::flock(fd_, LOCK_EX), 0);
  }
  ~EscapeWhileWaiting() override { release(); }
  // Returns 0, meaning no key, until the console shows the waiting message. It then drops the lock
  // and returns Escape (27). Because release sets fd_ to -1, Escape is returned only once.
  int getKey(bool) override {
    if (fd_ < 0 || console_.text().find("Waiting for another run") == std::string::npos)
      return 0;
    release();
    return 27;
  }

 private:
  // Closing the descriptor releases the flock. Setting -1 makes a second call, from the
  // destructor, do nothing.
  void release() {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = -1;
  }
  const StringSink& console_;
  int fd_;
};

TEST_F(AreaIndexerTest, EscapeEndsTheAreaAndLaterListingsKeepTheirOldIndex) {
  ::setenv(kWorkersVariable, "3", 1);
  listing("QL000024", {{"01", "D.ZIP", "delta"}});
  area("MAIN", {"QL000001", "QL000002", "QL000013", "QL000024"});
  for (const char* name : {"QL000002", "QL000013", "QL000024"})
    writeFileBytes(ndx(name), "the old index");
  // QL000013 is locked, so the area waits there. After Escape, QL000002 keeps its new index, while
  // QL000013 and QL000024 keep "the old index" and leave no build file.
  EscapeWhileWaiting keys(out_, building("QL000013"));
  setKeyboard(&keys);

  EXPECT_TRUE(indexArea(host_, "MAIN"));

  EXPECT_EQ(console(),
            "Indexing Area: MAIN\n"
            "Indexing Directory: QL000001\n"
            "Record: 1 +A.ZIP +alpha\n"
            "Indexing Directory: QL000002\n"
            "Record: 1 +B.ZIP +beta\n"
            "Record: 2 +more -beta\n"
            "Indexing Directory: QL000013\n"
            "Waiting for another run to finish INDEXES\\3\\QL000013.$$$.\n"
            "Aborted...\n");
  EXPECT_EQ(occurrences("QL000002", "beta"), (std::vector<std::int32_t>{1, 2}));
  for (const char* name : {"QL000013", "QL000024"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readFileBytes(ndx(name)), "the old index");
    EXPECT_FALSE(fileExists(building(name)));
  }
  // Restores the fixture's keyboard before `keys` is destroyed at the end of the test.
  setKeyboard(&keys_);
}

TEST_F(AreaIndexerTest, AnErrorEndsTheAreaAndLaterListingsKeepTheirOldIndex) {
  ::setenv(kWorkersVariable, "3", 1);
  listing("QL000024", {{"01", "D.ZIP", "delta"}});
  // QL000033 has no table, so opening it throws. Its build file is left behind, while the later
  // QL000024 keeps its old index and has none.
  area("MAIN", {"QL000001", "QL000002", "QL000033", "QL000024"});  // no table QL000033
  for (const char* name : {"QL000002", "QL000033", "QL000024"})
    writeFileBytes(ndx(name), "the old index");

  EXPECT_EQ(errorOf([this] { indexArea(host_, "MAIN"); }),
            "HOST\\DIRFILES\\3\\QL000033.DBF cannot be opened.");

  EXPECT_EQ(console(),
            "Indexing Area: MAIN\n"
            "Indexing Directory: QL000001\n"
            "Record: 1 +A.ZIP +alpha\n"
            "Indexing Directory: QL000002\n"
            "Record: 1 +B.ZIP +beta\n"
            "Record: 2 +more -beta\n"
            "Indexing Directory: QL000033\n");
  EXPECT_EQ(occurrences("QL000002", "beta"), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(readFileBytes(ndx("QL000033")), "the old index");
  EXPECT_TRUE(fileExists(building("QL000033")));  // left for the next run, as by one worker
  EXPECT_EQ(readFileBytes(ndx("QL000024")), "the old index");
  EXPECT_FALSE(fileExists(building("QL000024")));
}

// Rows of a listing with words from a small vocabulary, so that words recur.
std::vector<std::vector<std::string>> generatedRows(int count, unsigned seed) {
  static const char* const words[] = {"modem", "fast", "zip", "game", "arc", "util", "text",
                                      "gif",   "isdn", "fax", "door", "bbs", "net",  "dos"};
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < count; ++i) {
    // A linear congruential step with wrapping unsigned arithmetic, so the same seed always gives
    // the same rows. Bits above 8 pick 1 to 5 words, and bits from 10+2w pick word w. For the
    // type, bits from 20 give "-1" when divisible by 9, otherwise "02" when divisible by 7,
    // otherwise "01".
    seed = seed * 1103515245 + 12345;
    std::string description;
    for (unsigned w = 0; w < 1 + (seed >> 8) % 5; ++w)
      description += std::string(words[(seed >> (10 + 2 * w)) % 14]) + " ";
    const char* type = (seed >> 20) % 9 == 0 ? "-1" : (seed >> 20) % 7 == 0 ? "02" : "01";
    rows.push_back({type, "F" + std::to_string(i) + ".ZIP", description});
  }
  return rows;
}

TEST_F(AreaIndexerTest, ManyWorkersWriteWhatOneWorkerWrites) {
  // Very different sizes, the largest first, so that the workers finish out
  // of order; one listing twice, in another case.
  const std::vector<std::pair<std::string, int>> sizes = {
      {"QL000105", 6000}, {"QL000106", 1},    {"QL000107", 0},  {"QL000108", 700},
      {"QL000109", 2},    {"QL000110", 3000}, {"QL000111", 40}, {"QL000112", 5}};
  std::vector<std::string> names;
  unsigned seed = 1;
  for (const auto& [name, count] : sizes) {
    listing(name, generatedRows(count, seed++));
    names.push_back(name);
  }
  // A lower-case repeat of QL000106 puts one listing in the area twice.
  names.push_back("ql000106");
  area("MAIN", names);

  std::string expectedConsole;
  std::vector<std::string> expectedIndexes;
  // The one-worker run comes first and becomes the reference. The four- and two-worker runs must
  // then reproduce its console text and every index byte for byte.
  for (const char* workers : {"1", "4", "2"}) {
    SCOPED_TRACE(std::string("workers ") + workers);
    ::setenv(kWorkersVariable, workers, 1);
    out_.clear();
    EXPECT_FALSE(indexArea(host_, "MAIN"));
    std::vector<std::string> indexes;
    for (const auto& [name, count] : sizes) {
      indexes.push_back(readFileBytes(ndx(name)));
      EXPECT_FALSE(fileExists(building(name)));
      // name[7] is the last character of the name, which is the subfolder; QL000105 maps to
      // INDEXES/5/QL000105.OLD.
      EXPECT_FALSE(fileExists(std::string("INDEXES/") + name[7] + "/" + name + ".OLD"));
    }
    // Empty only on the first pass, since every pass reads eight indexes.
    if (expectedIndexes.empty()) {  // the first run, by one worker, builds the indexes
      expectedConsole = console();
      expectedIndexes = indexes;
      // Shows that the 3000-row listing was indexed to its end.
      EXPECT_NE(expectedConsole.find("Record: 2999 "), std::string::npos);
      continue;
    }
    EXPECT_EQ(console(), expectedConsole);  // the later ones replace them
    EXPECT_EQ(indexes, expectedIndexes);
  }
}

TEST_F(AreaIndexerTest, IndexesOneListingByItsNumber) {
  area("MAIN", {"QL000001", "QL000002"});
  // Number 2 selects the second entry of the area table. The console begins with a blank line
  // instead of the area heading, and QL000001 gets no index.
  indexSingleListing(host_, "MAIN", 2);
  EXPECT_EQ(console(),
            "\n"
            "Indexing Directory: QL000002\n"
            "Record: 1 +B.ZIP +beta\n"
            "Record: 2 +more -beta\n");
  EXPECT_FALSE(fileExists(ndx("QL000001")));
}

TEST_F(AreaIndexerTest, ASetupFolderWithABlankAndADotWorks) {
  // The result of mkdir is not checked here. The host root is then given with a trailing
  // backslash, and indexing must still find the table and build its index.
  for (const char* folder :
       {"MY HOST.1", "MY HOST.1/AREAS", "MY HOST.1/DIRFILES", "MY HOST.1/DIRFILES/1"})
    ::mkdir(folder, 0777);
  writeTable("MY HOST.1/AREAS/MAIN.DBF", {{"DIRFILE", 'C', 12}}, {{"QL000001"}});
  writeListing("MY HOST.1/DIRFILES/1/QL000001.DBF", {{"01", "Z.ZIP", ""}});
  host_ = HostPaths("MY HOST.1\\");
  EXPECT_FALSE(indexArea(host_, "MAIN"));
  EXPECT_EQ(occurrences("QL000001", "Z.ZIP"), (std::vector<std::int32_t>{1}));
}

TEST_F(AreaIndexerTest, BadAreasEndTheRunWithAMessage) {
  area("MAIN", {"QL000001", "QL000002"});
  // "QL1" is shorter than the eight characters a listing name needs.
  area("BADNAME", {"QL000001", "QL1"});
  writeTable("HOST/AREAS/NOFIELD.DBF", {{"LISTING", 'C', 12}}, {{"QL000001"}});
  // The cases are a missing area table, a table without a DIRFILE field, a too-short listing name,
  // and listing numbers 3 and -1 in an area of two entries.
  const TestCase<std::function<void()>, std::string> cases[] = {
      {[this] { indexArea(host_, "NONE"); }, "HOST\\AREAS\\NONE.DBF cannot be opened."},
      {[this] { indexArea(host_, "NOFIELD"); }, "DIRFILE: Invalid Field."},
      {[this] { indexArea(host_, "BADNAME"); },
       "\"QL1\" is not a listing name (at least 8 characters, no path separator)."},
      {[this] { indexSingleListing(host_, "NONE", 1); }, "HOST\\AREAS\\NONE.DBF cannot be opened."},
      {[this] { indexSingleListing(host_, "MAIN", 3); },
       "HOST\\AREAS\\MAIN.DBF has no listing number 3."},
      {[this] { indexSingleListing(host_, "MAIN", -1); },
       "HOST\\AREAS\\MAIN.DBF has no listing number -1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    EXPECT_EQ(errorOf(c.input), c.result);
  }
}

}  // namespace
