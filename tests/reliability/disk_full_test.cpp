// A full disk (or a failing one) ends a run with a clear message and status 1
// and destroys nothing: the old index stays byte for byte, a response is
// either complete or absent, and no file under a final name is ever cut
// short. The failures are injected with strace (fault_injection.h): the write
// that would go beyond a number of bytes fails with ENOSPC, a sync or a
// rename fails with EIO.
#include <gtest/gtest.h>

#include <string>

#include "index/index_check.h"
#include "tests/reliability/fault_injection.h"
#include "tests/reliability/program_folder.h"

namespace {

const std::vector<std::string> kSyncs = {"fsync", "fdatasync"};
const std::vector<std::string> kRenames = {"rename", "renameat", "renameat2"};

struct Case {
  const char* what;
  const Change* at;     // the change that fails
  std::string error;    // its errno
  std::string message;  // standard error
};

class DiskFullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!faultInjectionUsable())
      GTEST_SKIP() << "no strace to inject faults with (not used in the sanitizer build)";
    folder_.area("MAIN", {"QL000001"});
    folder_.listing("QL000001", generatedListing(2000, 3));
    ASSERT_EQ(folder_.run({"/A:MAIN"}).status, 0);
    oldIndex_ = folder_.read(ndx_);
    folder_.listing("QL000001", generatedListing(2500, 4));
  }

  ProgramFolder folder_;
  const std::string ndx_ = ProgramFolder::ndx("QL000001");
  std::string oldIndex_;
};

TEST_F(DiskFullTest, IndexingKeepsTheOldIndex) {
  // The changes of a successful run, learnt on a copy of the index.
  const std::vector<Change> changes = watchedChanges(folder_, {"/A:MAIN"}, "INDEXES/");
  folder_.write(ndx_, oldIndex_);
  const Case cases[] = {
      {"no room at all", writeBeyond(changes, 0), "ENOSPC", "[WRITEERR] Write error\n"},
      {"room for 4 KiB", writeBeyond(changes, 4096), "ENOSPC", "[WRITEERR] Write error\n"},
      {"room for 100,001 bytes", writeBeyond(changes, 100001), "ENOSPC",
       "[WRITEERR] Write error\n"},
      {"the sync fails", firstChange(changes, kSyncs), "EIO",
       "INDEXES\\1\\QL000001.$$$ cannot be written to disk.\n"},
      {"the rename fails", firstChange(changes, kRenames), "EIO",
       "INDEXES\\1\\QL000001.$$$ cannot be moved to INDEXES\\1\\QL000001.NDX.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.at, nullptr);
    // A full disk stays full: every later write of the index fails too.
    ProgramRun run = runWithFault(folder_, {"/A:MAIN"},
                                  {*c.at, Fault::Kind::Fail, c.error, c.error == "ENOSPC"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(folder_.read(ndx_), oldIndex_);
    EXPECT_NE(run.out.find("Indexing Directory: QL000001\n"), std::string::npos);
  }
  ProgramRun next = folder_.run({"/A:MAIN"});
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_NE(folder_.read(ndx_), oldIndex_);
  EXPECT_TRUE(checkIndex(folder_.path(ndx_)).ok());
  EXPECT_FALSE(folder_.exists(ProgramFolder::building("QL000001")));
}

TEST_F(DiskFullTest, ASearchLeavesNoResponseRatherThanAShortOne) {
  folder_.write("REQ.ZQS", "kaka\r\nlolo\r\n<SEARCH>\r\nQL000001.DBF Files\r\n");
  ASSERT_EQ(folder_.run({"/S:REQ"}).status, 0);
  const std::string response = folder_.read("REQ.RES");
  ASSERT_GT(response.size(), 100u);
  const std::vector<Change> changes = watchedChanges(folder_, {"/S:REQ"}, "REQ.");
  const Case cases[] = {
      {"no room at all", writeBeyond(changes, 0), "ENOSPC", "REQ.TMP cannot be written.\n"},
      {"room for 50 bytes", writeBeyond(changes, 50), "ENOSPC", "REQ.TMP cannot be written.\n"},
      {"the rename fails", firstChange(changes, kRenames), "EIO", "REQ.RES cannot be replaced.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.at, nullptr);
    // The response is written with the same call as the messages: only the
    // one write fails (the first failure ends the response anyway).
    ProgramRun run = runWithFault(folder_, {"/S:REQ"}, {*c.at, Fault::Kind::Fail, c.error});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.message);
    EXPECT_FALSE(folder_.exists("REQ.RES"));  // the answer to an earlier request is gone too
    EXPECT_FALSE(folder_.exists("REQ.TMP"));
    EXPECT_EQ(folder_.read(ndx_), oldIndex_);
    ASSERT_EQ(folder_.run({"/S:REQ"}).status, 0);
    EXPECT_EQ(folder_.read("REQ.RES"), response);
  }
}

TEST_F(DiskFullTest, AFullDiskUnderTheProgressOutputDoesNotFailTheRun) {
  // The host may send the progress lines to a log file on a full disk: they
  // are lost, the run's work is not.
  folder_.write("REQ.ZQS", "kaka\r\n<SEARCH>\r\nQL000001.DBF Files\r\n");
  for (const char* args : {"/A:MAIN", "/S:REQ"}) {
    SCOPED_TRACE(args);
    const std::vector<Change> changes = watchedChanges(folder_, {args}, ".out>");
    ASSERT_FALSE(changes.empty());
    Fault full{changes.front(), Fault::Kind::Fail, "ENOSPC", /*onward=*/true};
    folder_.write(ndx_, oldIndex_);
    ::unlink(folder_.path("REQ.RES").c_str());
    ProgramRun run = runWithFault(folder_, {args}, full);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    if (args == std::string("/A:MAIN"))
      EXPECT_NE(folder_.read(ndx_), oldIndex_);
    else
      EXPECT_TRUE(folder_.exists("REQ.RES"));
  }
}

TEST(FirstRunDiskFullTest, AFirstRunOnAFullDiskLeavesNoControlTable) {
  if (!faultInjectionUsable())
    GTEST_SKIP() << "no strace to inject faults with (not used in the sanitizer build)";
  ProgramFolder folder(/*firstRun=*/true);
  folder.write("REQ.ZQS", "modem\r\n<SEARCH>\r\n");
  // Every run below starts with the folder CTL made but no table in it.
  ASSERT_EQ(folder.run({"/S:REQ"}).status, 0);
  ASSERT_EQ(::unlink(folder.path("CTL/_GSET.DBF").c_str()), 0);
  const std::vector<Change> changes = watchedChanges(folder, {"/S:REQ"}, "CTL/");
  for (const char* path : {"CTL/_GSET.DBF", "REQ.RES"})
    ASSERT_EQ(::unlink(folder.path(path).c_str()), 0);
  for (long long room : {0, 40, 100}) {
    SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
    const Change* at = writeBeyond(changes, room);
    ASSERT_NE(at, nullptr);
    ProgramRun run = runWithFault(folder, {"/S:REQ"}, {*at, Fault::Kind::Fail, "ENOSPC", true});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "CTL\\_GSET.DBF cannot be created.\n");
    EXPECT_FALSE(folder.exists("CTL/_GSET.DBF"));
    EXPECT_FALSE(folder.exists("REQ.RES"));
  }
  ProgramRun next = folder.run({"/S:REQ"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_TRUE(folder.exists("REQ.RES"));
}

}  // namespace
