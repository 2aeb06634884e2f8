// Whole requests against small indexes: request file in, response file out.
#include "search/search_request.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "index/index_file.h"
#include "kstbase/system_error.h"
#include "tests/search/search_fixture.h"

namespace {

using Records = std::vector<std::pair<std::int32_t, std::string>>;  // record, its words

// Listing QL000001: record numbers as the indexer passes them, words in mixed case.
const Records kListing = {
    {1, "modem fast"}, {2, "Modem fast ISDN"},        {3, "MODEM"}, {4, "fax modem"},
    {5, "not modem"},  {6, "VeryLongWordABCDEFGHIJ"}, {100, "zip"}, {99, "zip zip"},
};

class SearchRequestTest : public SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    ASSERT_EQ(::mkdir("INDEXES", 0777), 0);
    for (char d = '0'; d <= '9'; ++d) {
      ASSERT_EQ(::mkdir((std::string("INDEXES/") + d).c_str(), 0777), 0);
    }
  }

  void buildIndex(const std::string& listing, const Records& records) {
    IndexFile index(indexPath(listing), IndexMode::Build);
    for (const auto& [record, words] : records) {
      std::istringstream in(words);
      for (std::string word; in >> word;)
        index.addOccurrence(word, record);
    }
    index.close();
    consoleLog().flush();
    console_.clear();
  }

  // Writes REQ.ZQS, answers it, and returns REQ.RES.
  std::string answer(const std::string& request) {
    writeFileBytes(dir_.path("REQ.ZQS"), request);
    runSearchRequest("REQ");
    return readFileBytes(dir_.path("REQ.RES"));
  }
};

TEST_F(SearchRequestTest, EvaluatesGroupLines) {
  buildIndex("QL000001", kListing);
  const std::string header = "\r\nQL000001.DBF Test listing\r\n";
  const TestCase<std::string, std::string> cases[] = {
      {"modem and fast not isdn", header + "1 MODEM\r\n"},
      {"MODEM FAST", header + "1 MODEM\r\n2 MODEM\r\n3 MODEM\r\n4 MODEM\r\n5 MODEM\r\n"},
      {"NOT MODEM", header + "5 NOT\r\n"},
      {"MODEM AND NOT FAX", header + "5 MODEM\r\n"},
      {"MODEM NOT", header + "1 MODEM\r\n2 MODEM\r\n3 MODEM\r\n4 MODEM\r\n5 MODEM\r\n"},
      {"MODEM NOT FAX NOT ISDN", header + "1 MODEM\r\n3 MODEM\r\n5 MODEM\r\n"},
      {"MODEM NOT NOSUCHWORD", header + "1 MODEM\r\n2 MODEM\r\n3 MODEM\r\n4 MODEM\r\n5 MODEM\r\n"},
      {"MODEM\r\nFAX", header + "1 MODEM\r\n2 MODEM\r\n3 MODEM\r\n4 MODEM\r\n5 MODEM\r\n"},
      {"FAX\r\nMODEM", header + "1 MODEM\r\n2 MODEM\r\n3 MODEM\r\n4 FAX\r\n5 MODEM\r\n"},
      {"verylongwordabcdXXXX", header + "6 VERYLONGWORDABCDXXXX\r\n"},  // 16 characters count
      {"VERYLONGWORDABC", ""},
      {"ZIP", header + "99 ZIP\r\n100 ZIP\r\n"},
      {"NOSUCHWORD AND MODEM", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(answer(c.input + "\r\n<SEARCH>\r\nQL000001.DBF Test listing\r\n"), c.result);
  }
}

TEST_F(SearchRequestTest, AnswersEveryListingInRequestOrder) {
  buildIndex("QL000001", kListing);
  buildIndex("QL000122", {{7, "fax"}, {3, "zip"}});
  EXPECT_EQ(answer("zip\r\n"
                   "<SEARCH>\r\n"
                   "QL000122.DBF Second\r\n"
                   "QL000002.DBF No index\r\n"
                   "QL0001 Too short\r\n"
                   "QL..\\..\\1 Not a plain name\r\n"
                   "QL000001.DBF\r\n"
                   "QL000122.DBF Second\r\n"),
            "\r\nQL000122.DBF Second\r\n3 ZIP\r\n"
            "\r\nQL000001.DBF \r\n99 ZIP\r\n100 ZIP\r\n"
            "\r\nQL000122.DBF Second\r\n3 ZIP\r\n");
  EXPECT_EQ(console(),
            "Reading: REQ.ZQS\n"
            "Getting Search Group: ZIP\n"
            "Getting Search Directories.\n"
            "Checking Indexes.\n"
            "Writing response.\n");
}

TEST_F(SearchRequestTest, NoHitsGiveAnEmptyResponse) {
  buildIndex("QL000001", kListing);
  writeFileBytes(dir_.path("REQ.RES"), "old answer");
  const std::string requests[] = {
      "NOSUCHWORD\r\n<SEARCH>\r\nQL000001.DBF Test\r\n",  // no hits
      "ZIP\r\n<SEARCH>\r\nQL000009.DBF No index\r\n",     // no index
      "ZIP\r\n<SEARCH>\r\n",                              // no directory line
      "<SEARCH>\r\nQL000001.DBF Test\r\n",                // no group
  };
  for (const std::string& request : requests) {
    SCOPED_TRACE(request);
    EXPECT_EQ(answer(request), "");
    EXPECT_TRUE(fileExists(dir_.path("REQ.RES")));
    EXPECT_FALSE(fileExists(dir_.path("REQ.TMP")));
  }
}

TEST_F(SearchRequestTest, ChangesNothingInTheIndex) {
  buildIndex("QL000001", kListing);
  const std::string path = dir_.path("INDEXES/1/QL000001.NDX");
  const std::string before = readFileBytes(path);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  struct stat statBefore;
  ASSERT_EQ(::stat(path.c_str(), &statBefore), 0);
  EXPECT_NE(answer("MODEM\r\n<SEARCH>\r\nQL000001 T\r\n"), "");
  struct stat statAfter;
  ASSERT_EQ(::stat(path.c_str(), &statAfter), 0);
  EXPECT_EQ(readFileBytes(path), before);
  EXPECT_EQ(statAfter.st_mtim.tv_sec, statBefore.st_mtim.tv_sec);
  EXPECT_EQ(statAfter.st_mtim.tv_nsec, statBefore.st_mtim.tv_nsec);
}

TEST_F(SearchRequestTest, AFailedRunWritesNoResponse) {
  buildIndex("QL000001", kListing);
  writeFileBytes(dir_.path("INDEXES/2/QL000002.NDX"), std::string(100, 'x'));  // damaged
  writeFileBytes(dir_.path("REQ.RES"), "old answer");
  const char* requests[] = {
      "ZIP\r\n",                                                   // no marker
      "ZIP\r\n<SEARCH>\r\nQL000001 Good\r\nQL000002 Damaged\r\n",  // index error
  };
  for (const char* request : requests) {
    SCOPED_TRACE(request);
    writeFileBytes(dir_.path("REQ.ZQS"), request);
    EXPECT_ANY_THROW(runSearchRequest("REQ"));
    EXPECT_EQ(readFileBytes(dir_.path("REQ.RES")), "old answer");
    EXPECT_FALSE(fileExists(dir_.path("REQ.TMP")));
  }
}

// Enough listings for the indexes to be read on several threads: the blocks
// still come in request order, and the error is that of the first damaged
// index named.
TEST_F(SearchRequestTest, ManyListingsAnswerInRequestOrder) {
  std::string request = "ZIP\r\n<SEARCH>\r\n";
  std::string expected;
  for (int n = 320; n-- > 0;) {  // descending: request order is not file order
    char name[16];
    std::snprintf(name, sizeof name, "QL%06d", n);
    request += std::string(name) + ".DBF L" + std::to_string(n) + "\r\n";
    if (n % 5 == 0)
      continue;  // no index
    buildIndex(name, {{n, n % 3 == 0 ? "fax" : "zip"}, {n + 1000, "ZIP"}});
    expected += "\r\n" + std::string(name) + ".DBF L" + std::to_string(n) + "\r\n";
    if (n % 3 != 0)
      expected += std::to_string(n) + " ZIP\r\n";
    expected += std::to_string(n + 1000) + " ZIP\r\n";
  }
  request += "QL000319.DBF Again\r\n";
  expected += "\r\nQL000319.DBF Again\r\n319 ZIP\r\n1319 ZIP\r\n";
  EXPECT_EQ(answer(request), expected);

  writeFileBytes(dir_.path("INDEXES/7/QL000017.NDX"), std::string(100, 'x'));
  writeFileBytes(dir_.path("INDEXES/3/QL000043.NDX"), std::string(100, 'x'));
  writeFileBytes(dir_.path("REQ.ZQS"), request);
  try {
    runSearchRequest("REQ");
    ADD_FAILURE() << "no error";
  } catch (const SystemError& error) {
    EXPECT_EQ(std::string(error.what()).substr(0, 23), "INDEXES\\3\\QL000043.NDX:");
  }
}

}  // namespace
