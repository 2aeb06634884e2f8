// The response file: its bytes, and how it is put in place or cleaned up.
#include "search/response.h"

#include <gtest/gtest.h>

#include "kstbase/system_error.h"
#include "tests/search/search_fixture.h"

namespace {

TEST(ResponseTextTest, WritesBlocksAndRepeatsEarlierLines) {
  QuerySet query;
  query.addGroup("MODEM");
  query.addGroup("ZIP");
  const std::string longWord(100, 'W');
  query.addGroup(longWord);
  ResponseText out;
  writeBlockHeader(out, "QL000123", "Communications and BBS");
  const std::uint64_t from = out.size();
  writeHitLines(out, {{12, 0}, {99, 0}, {100, 1}}, query);
  const std::uint64_t length = out.size() - from;
  writeBlockHeader(out, "QL000125", "");  // the blank stays without description
  writeHitLines(out, {{-2147483647 - 1, 2}, {2147483647, 1}}, query);
  writeBlockHeader(out, "QL000123", "again");
  out.appendEarlier(from, length);
  EXPECT_EQ(out.text(),
            "\r\nQL000123.DBF Communications and BBS\r\n"
            "12 MODEM\r\n99 MODEM\r\n100 ZIP\r\n"
            "\r\nQL000125.DBF \r\n"
            "-2147483648 " +
                longWord +
                "\r\n2147483647 ZIP\r\n"
                "\r\nQL000123.DBF again\r\n"
                "12 MODEM\r\n99 MODEM\r\n100 ZIP\r\n");
}

class ResponseFileTest : public SearchFixture {
 protected:
  // A response of `count` copies of `piece`, the later ones read back from the file.
  void respond(const std::string& base, const std::string& piece, int count) {
    ResponseFile file(base);
    file.append(piece);
    for (int i = 1; i < count; ++i)
      file.appendEarlier(0, piece.size());
    file.commit();
  }
};

TEST_F(ResponseFileTest, ReplacesTheOldResponseAndLeavesNoTemporaryFile) {
  writeFileBytes(dir_.path("REQ.RES"), "old answer");
  writeFileBytes(dir_.path("REQ.TMP"), "left by an earlier run, longer than the new one");
  const std::string piece(100000, 'x');  // beyond the write buffer
  respond("REQ", piece, 3);
  EXPECT_EQ(readFileBytes(dir_.path("REQ.RES")), piece + piece + piece);
  EXPECT_FALSE(fileExists(dir_.path("REQ.TMP")));

  respond("REQ", "", 1);
  EXPECT_TRUE(fileExists(dir_.path("REQ.RES")));
  EXPECT_EQ(readFileBytes(dir_.path("REQ.RES")), "");
}

TEST_F(ResponseFileTest, NeverWritesThroughALinkAtTheTemporaryName) {
  writeFileBytes(dir_.path("OUTSIDE"), "not ours");
  for (bool hard : {false, true}) {
    SCOPED_TRACE(hard ? "hard link" : "symbolic link");
    ::unlink(dir_.path("REQ.TMP").c_str());
    if (hard)
      ASSERT_EQ(::link(dir_.path("OUTSIDE").c_str(), dir_.path("REQ.TMP").c_str()), 0);
    else
      ASSERT_EQ(::symlink(dir_.path("OUTSIDE").c_str(), dir_.path("REQ.TMP").c_str()), 0);
    respond("REQ", "answer", 1);
    EXPECT_EQ(readFileBytes(dir_.path("OUTSIDE")), "not ours");
    struct stat st;
    ASSERT_EQ(::lstat(dir_.path("REQ.RES").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(readFileBytes(dir_.path("REQ.RES")), "answer");
  }
  // A dangling link creates nothing where it points.
  ASSERT_EQ(::symlink(dir_.path("NOWHERE").c_str(), dir_.path("REQ.TMP").c_str()), 0);
  respond("REQ", "answer", 1);
  EXPECT_FALSE(fileExists(dir_.path("NOWHERE")));
}

TEST_F(ResponseFileTest, FailureLeavesNoStaleResponse) {
  // The temporary name is taken by a folder: nothing can be written.
  writeFileBytes(dir_.path("REQ.RES"), "answer to an earlier request");
  ASSERT_EQ(::mkdir(dir_.path("REQ.TMP").c_str(), 0777), 0);
  try {
    respond("REQ", "new", 1);
    ADD_FAILURE() << "no error";
  } catch (const SystemError& e) {
    EXPECT_STREQ(e.what(), "REQ.TMP cannot be written.");
  }
  EXPECT_FALSE(fileExists(dir_.path("REQ.RES")));

  // The response name is taken by a folder: the rename fails.
  ASSERT_EQ(::mkdir(dir_.path("OTHER.RES").c_str(), 0777), 0);
  writeFileBytes(dir_.path("OTHER.RES/KEEP"), "");
  try {
    respond("OTHER", "new", 1);
    ADD_FAILURE() << "no error";
  } catch (const SystemError& e) {
    EXPECT_STREQ(e.what(), "OTHER.RES cannot be replaced.");
  }
  EXPECT_FALSE(fileExists(dir_.path("OTHER.TMP")));
}

TEST_F(ResponseFileTest, AResponseOfAnotherRunIsNotRemovedOnFailure) {
  // Another run puts its response in place while this one fails to write.
  ASSERT_EQ(::mkdir(dir_.path("REQ.TMP").c_str(), 0777), 0);
  ResponseFile file("REQ");
  writeFileBytes(dir_.path("REQ.RES"), "the other run's answer");
  file.append("new");
  EXPECT_THROW(file.commit(), SystemError);
  EXPECT_EQ(readFileBytes(dir_.path("REQ.RES")), "the other run's answer");
}

TEST_F(ResponseFileTest, AnAbandonedResponseLeavesTheOlderOneAndNoTemporaryFile) {
  writeFileBytes(dir_.path("REQ.RES"), "older");
  {
    ResponseFile file("REQ");
    file.append("half of it");
  }
  EXPECT_EQ(readFileBytes(dir_.path("REQ.RES")), "older");
  EXPECT_FALSE(fileExists(dir_.path("REQ.TMP")));
}

}  // namespace
