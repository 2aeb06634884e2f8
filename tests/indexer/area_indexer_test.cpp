#include "indexer/area_indexer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "indexer/host_paths.h"
#include "kstbase/system_error.h"
#include "kstio/memory_screen.h"
#include "tests/indexer/indexer_fixture.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/test_case.h"

namespace {

std::string errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "(no error)";
}

class AreaIndexerTest : public IndexerTest {
 protected:
  void SetUp() override {
    IndexerTest::SetUp();
    setScreen(&screen_);
    listing("QL000001", {{"01", "A.ZIP", "alpha"}});
    listing("QL000002", {{"01", "B.ZIP", "beta"}, {"02", "", "more beta"}});
    listing("QL000013", {{"01", "C.ZIP", ""}});
  }
  void TearDown() override {
    setScreen(nullptr);
    IndexerTest::TearDown();
  }

  MemoryScreen screen_;
};

TEST_F(AreaIndexerTest, IndexesEveryListingOfTheAreaOnAClearedScreen) {
  area("MAIN", {"QL000001", "  QL000002.DBF ", "QL000013"});
  screen_.setAttribute(0x1E);
  screen_.writeString("left over");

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
  area("EMPTY", {});
  EXPECT_FALSE(indexArea(host_, "EMPTY"));
  EXPECT_EQ(console(), "Indexing Area: EMPTY\n");
}

TEST_F(AreaIndexerTest, EscapeEndsTheArea) {
  area("MAIN", {"QL000001", "QL000002", "QL000013"});
  writeFileBytes(ndx("QL000002"), "the old index");
  keys_.add({0, 0, 27});  // records 1 of QL000001 and QL000002, then Escape

  EXPECT_TRUE(indexArea(host_, "MAIN"));

  EXPECT_EQ(console(),
            "Indexing Area: MAIN\n"
            "Indexing Directory: QL000001\n"
            "Record: 1 +A.ZIP +alpha\n"
            "Indexing Directory: QL000002\n"
            "Record: 1 +B.ZIP +beta\n"
            "Aborted...\n");
  EXPECT_TRUE(fileExists(ndx("QL000001")));
  EXPECT_EQ(readFileBytes(ndx("QL000002")), "the old index");
  EXPECT_FALSE(fileExists(ndx("QL000013")));
}

TEST_F(AreaIndexerTest, IndexesOneListingByItsNumber) {
  area("MAIN", {"QL000001", "QL000002"});
  indexSingleListing(host_, "MAIN", 2);
  EXPECT_EQ(console(),
            "\n"
            "Indexing Directory: QL000002\n"
            "Record: 1 +B.ZIP +beta\n"
            "Record: 2 +more -beta\n");
  EXPECT_FALSE(fileExists(ndx("QL000001")));
}

TEST_F(AreaIndexerTest, ASetupFolderWithABlankAndADotWorks) {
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
  area("BADNAME", {"QL000001", "QL1"});
  writeTable("HOST/AREAS/NOFIELD.DBF", {{"LISTING", 'C', 12}}, {{"QL000001"}});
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
