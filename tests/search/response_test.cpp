// The response file: its bytes, and how it is put in place or cleaned up.
#include "search/response.h"

#include <gtest/gtest.h>

#include "kstbase/system_error.h"
#include "search/search_directory.h"
#include "tests/search/search_fixture.h"

namespace {

SearchDirectory directoryWith(const std::string& line, HitMap hits) {
  SearchDirectory directory(line);
  directory.hits() = std::move(hits);
  return directory;
}

TEST(ResponseTextTest, WritesOneBlockPerListingWithHits) {
  std::vector<SearchDirectory> directories;
  directories.push_back(directoryWith("QL000123.DBF Communications and BBS",
                                      {{100, "ZIP"}, {12, "MODEM"}, {99, "MODEM"}}));
  directories.push_back(directoryWith("QL000124.DBF No hits", {}));
  directories.push_back(directoryWith("QL000125", {{3, "ZIP"}, {-2, "X"}}));
  directories.push_back(directoryWith("QL000123.DBF Communications and BBS", {{1, "A"}}));
  EXPECT_EQ(responseText(directories),
            "\r\nQL000123.DBF Communications and BBS\r\n"
            "12 MODEM\r\n99 MODEM\r\n100 ZIP\r\n"  // numeric order: 100 after 99
            "\r\nQL000125.DBF \r\n"                // the blank stays without description
            "-2 X\r\n3 ZIP\r\n"
            "\r\nQL000123.DBF Communications and BBS\r\n"
            "1 A\r\n");
  directories[0].hits().clear();
  directories[2].hits().clear();
  directories[3].hits().clear();
  EXPECT_EQ(responseText(directories), "");
}

TEST(ResponseTextTest, WritesExtremeRecordNumbersAndLongWordsWhole) {
  const std::string longWord(100, 'W');
  std::vector<SearchDirectory> directories;
  directories.push_back(
      directoryWith("QL000123 D", {{-2147483647 - 1, longWord}, {2147483647, "Y"}}));
  EXPECT_EQ(responseText(directories),
            "\r\nQL000123.DBF D\r\n-2147483648 " + longWord + "\r\n2147483647 Y\r\n");
}

class PutResponseFileTest : public SearchFixture {};

TEST_F(PutResponseFileTest, ReplacesTheOldResponseAndLeavesNoTemporaryFile) {
  writeFileBytes(dir_.path("REQ.RES"), "old answer");
  writeFileBytes(dir_.path("REQ.TMP"), "left by an earlier run, longer than the new one");
  putResponseFile("REQ", "\r\nQL000001.DBF \r\n1 A\r\n");
  EXPECT_EQ(readFileBytes(dir_.path("REQ.RES")), "\r\nQL000001.DBF \r\n1 A\r\n");
  EXPECT_FALSE(fileExists(dir_.path("REQ.TMP")));

  putResponseFile("REQ", "");
  EXPECT_TRUE(fileExists(dir_.path("REQ.RES")));
  EXPECT_EQ(readFileBytes(dir_.path("REQ.RES")), "");
}

TEST_F(PutResponseFileTest, FailureLeavesNoStaleResponse) {
  // The temporary name is taken by a folder: nothing can be written.
  writeFileBytes(dir_.path("REQ.RES"), "answer to an earlier request");
  ASSERT_EQ(::mkdir(dir_.path("REQ.TMP").c_str(), 0777), 0);
  try {
    putResponseFile("REQ", "new");
    ADD_FAILURE() << "no error";
  } catch (const SystemError& e) {
    EXPECT_STREQ(e.what(), "REQ.TMP cannot be written.");
  }
  EXPECT_FALSE(fileExists(dir_.path("REQ.RES")));

  // The response name is taken by a folder: the rename fails.
  ASSERT_EQ(::mkdir(dir_.path("OTHER.RES").c_str(), 0777), 0);
  writeFileBytes(dir_.path("OTHER.RES/KEEP"), "");
  try {
    putResponseFile("OTHER", "new");
    ADD_FAILURE() << "no error";
  } catch (const SystemError& e) {
    EXPECT_STREQ(e.what(), "OTHER.RES cannot be replaced.");
  }
  EXPECT_FALSE(fileExists(dir_.path("OTHER.TMP")));
}

}  // namespace
