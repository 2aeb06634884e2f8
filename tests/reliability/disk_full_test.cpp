// A full disk (or a failing one) ends a run with a clear message and status 1
// and destroys nothing: the old index stays byte for byte, a response is
// either complete or absent, and no file under a final name is ever cut
// short. The failures come from the fault shim (fault_shim.cpp): writes that
// fail with ENOSPC once a number of bytes has been written, a failing fsync,
// a failing rename.
#include <gtest/gtest.h>

#include <string>

#include "index/index_check.h"
#include "tests/reliability/program_folder.h"

namespace {

struct Fault {
  const char* what;
  Environment settings;  // besides ZAR_FAULT_MATCH
  std::string message;   // standard error
};

class DiskFullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!shimUsable())
      GTEST_SKIP() << "the fault shim cannot be preloaded in the sanitizer build";
    folder_.area("MAIN", {"QL000001"});
    folder_.listing("QL000001", generatedListing(2000, 3));
    ASSERT_EQ(folder_.run({"/A:MAIN"}).status, 0);
    oldIndex_ = folder_.read(ndx_);
    folder_.listing("QL000001", generatedListing(2500, 4));
  }

  ProgramRun runWith(const std::vector<std::string>& args, const std::string& match,
                     Environment settings) {
    settings["ZAR_FAULT_MATCH"] = folder_.path(match);
    return folder_.run(args, withShim(settings));
  }

  ProgramFolder folder_;
  const std::string ndx_ = ProgramFolder::ndx("QL000001");
  std::string oldIndex_;
};

TEST_F(DiskFullTest, IndexingKeepsTheOldIndex) {
  const Fault faults[] = {
      {"no room at all", {{"ZAR_FAULT_ENOSPC_AFTER", "0"}}, "[WRITEERR] Write error\n"},
      {"room for 4 KiB", {{"ZAR_FAULT_ENOSPC_AFTER", "4096"}}, "[WRITEERR] Write error\n"},
      {"room for 100,001 bytes",
       {{"ZAR_FAULT_ENOSPC_AFTER", "100001"}},
       "[WRITEERR] Write error\n"},
      {"the sync fails",
       {{"ZAR_FAULT_SYNC", "1"}},
       "INDEXES\\1\\QL000001.$$$ cannot be written to disk.\n"},
      {"the rename fails",
       {{"ZAR_FAULT_RENAME", "1"}},
       "INDEXES\\1\\QL000001.$$$ cannot be moved to INDEXES\\1\\QL000001.NDX.\n"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    ProgramRun run = runWith({"/A:MAIN"}, "INDEXES/", fault.settings);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, fault.message);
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
  const Fault faults[] = {
      {"no room at all", {{"ZAR_FAULT_ENOSPC_AFTER", "0"}}, "REQ.TMP cannot be written.\n"},
      {"room for 50 bytes", {{"ZAR_FAULT_ENOSPC_AFTER", "50"}}, "REQ.TMP cannot be written.\n"},
      {"the rename fails", {{"ZAR_FAULT_RENAME", "1"}}, "REQ.RES cannot be replaced.\n"},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    ProgramRun run = runWith({"/S:REQ"}, "REQ.", fault.settings);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, fault.message);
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
    ProgramRun run = folder_.run(
        {args}, withShim({{"ZAR_FAULT_MATCH", ".out"}, {"ZAR_FAULT_ENOSPC_AFTER", "10"}}));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.size(), 10u);
  }
  EXPECT_NE(folder_.read(ndx_), oldIndex_);
  EXPECT_TRUE(folder_.exists("REQ.RES"));
}

TEST(FirstRunDiskFullTest, AFirstRunOnAFullDiskLeavesNoControlTable) {
  if (!shimUsable())
    GTEST_SKIP() << "the fault shim cannot be preloaded in the sanitizer build";
  ProgramFolder folder(/*firstRun=*/true);
  folder.write("REQ.ZQS", "modem\r\n<SEARCH>\r\n");
  for (const char* room : {"0", "40", "100"}) {
    SCOPED_TRACE(std::string("room for ") + room + " bytes");
    ProgramRun run = folder.run({"/S:REQ"}, withShim({{"ZAR_FAULT_MATCH", folder.path("CTL/")},
                                                      {"ZAR_FAULT_ENOSPC_AFTER", room}}));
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
