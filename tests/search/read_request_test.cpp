// Reading request files: DOS text rules, the marker, directory lines, errors.
#include <gtest/gtest.h>

#include "kstbase/system_error.h"
#include "search/search_request.h"
#include "tests/search/search_fixture.h"

namespace {

struct Listing {
  std::string name;
  std::string description;
  bool operator==(const Listing&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Listing& l) {
  return out << "{" << testing::PrintToString(l.name) << ", "
             << testing::PrintToString(l.description) << "}";
}

class ReadRequestTest : public SearchFixture {
 protected:
  std::vector<Listing> listings(SearchRequest& request) {
    std::vector<Listing> out;
    for (const SearchDirectory& d : request.directories())
      out.push_back({std::string(d.name), std::string(d.description)});
    return out;
  }
  std::vector<std::string> firstWords(SearchRequest& request) {
    std::vector<std::string> out;
    for (const QuerySet::Group& g : request.query().groups())
      out.emplace_back(request.query().word(request.query().required(g).front()));
    return out;
  }
};

TEST_F(ReadRequestTest, EchoesGroupsAndReadsDirectoryLines) {
  writeFileBytes(dir_.path("REQ.ZQS"),
                 "modem AND fast NOT isdn\r\n"
                 "\r\n"
                 "zip\r\n"
                 "<SEARCH>\r\n"
                 "QL000123.DBF Communications and BBS\r\n"
                 "xx000124.DBF Games\r\n"
                 "QL000125\r\n");
  SearchRequest request;
  request.readRequest("REQ");
  EXPECT_EQ(console(),
            "Reading: REQ.ZQS\n"
            "Getting Search Group: MODEM AND FAST NOT ISDN\n"
            "Getting Search Group: ZIP\n"
            "Getting Search Directories.\n");
  EXPECT_EQ(firstWords(request), (std::vector<std::string>{"MODEM", "ZIP"}));
  EXPECT_EQ(listings(request),
            (std::vector<Listing>{{"QL000123", "Communications and BBS"}, {"QL000125", ""}}));
  EXPECT_EQ(request.baseName(), "REQ");
}

TEST_F(ReadRequestTest, FollowsTheLineRules) {
  struct Case {
    const char* label;
    std::string file;
    std::vector<std::string> groups;  // first word of each group
    std::vector<Listing> listings;
  };
  const Case cases[] = {
      {"indentation, blank lines, vertical tab and form feed are skipped",
       "  \t modem\r\n\r\n \v\f fax\n\n<SEARCH>\n\n  \tQL000001 One\r\n\r\n",
       {"MODEM", "FAX"},
       {{"QL000001", "One"}}},
      {"a carriage return is dropped anywhere; trailing blanks stay",
       "zi\rp\r\n<SEARCH>\r\nQL0\r00001.DBF  two  blanks \r\r\n",
       {"ZIP"},
       {{"QL000001", " two  blanks "}}},
      {"the marker in any case inside a longer line; its words are no group",
       "zip\r\nwords <SeArCh> more\r\nQL000001 A\r\n",
       {"ZIP"},
       {{"QL000001", "A"}}},
      {"the marker on the first line: no groups",
       "<search>\r\nQL000001 A\r\n",
       {},
       {{"QL000001", "A"}}},
      {"Ctrl-Z ends the file",
       "zip\r\n<SEARCH>\r\nQL000001 A\r\n\x1AQL000002 B\r\n",
       {"ZIP"},
       {{"QL000001", "A"}}},
      {"a marker line without a line end ends the file", "zip\r\n<SEARCH>", {"ZIP"}, {}},
      {"a last directory line without a line end is used",
       "<SEARCH>\nQL000001 Last",
       {},
       {{"QL000001", "Last"}}},
      {"only lines starting with capital QL are directory lines",
       "<SEARCH>\r\nql000123.dbf lower\r\nQl000124 mixed\r\nxQL000125 not first\r\nQL000126 "
       "yes\r\n",
       {},
       {{"QL000126", "yes"}}},
      {"the name is cut at its first dot, the description is not",
       "<SEARCH>\r\nQL000123.DBF.X\r\nQL000124 Text with. dots\r\n",
       {},
       {{"QL000123", ""}, {"QL000124", "Text with. dots"}}},
      {"a tab does not split name and description; a name with a tab is dropped",
       "<SEARCH>\r\nQL000123.DBF\tGames\r\nQL000124\tGames\r\n",
       {},
       {{"QL000123", ""}}},
      {"names that cannot be listing names are dropped",
       "<SEARCH>\r\nQL00012 short\r\nQL\\..\\X1234 path\r\nQL000125 ok\r\n",
       {},
       {{"QL000125", "ok"}}},
      {"the same listing twice stays twice",
       "<SEARCH>\r\nQL000001 A\r\nQL000001 A\r\n",
       {},
       {{"QL000001", "A"}, {"QL000001", "A"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    writeFileBytes(dir_.path("REQ.ZQS"), c.file);
    SearchRequest request;
    request.readRequest("REQ");
    EXPECT_EQ(firstWords(request), c.groups);
    EXPECT_EQ(listings(request), c.listings);
  }
}

TEST_F(ReadRequestTest, ReportsAMissingFileOrMarker) {
  struct Case {
    const char* label;
    const char* file;  // nullptr: no request file
    std::string message;
  };
  const Case cases[] = {
      {"no request file", nullptr, "File not found: REQ.ZQS"},
      {"empty file", "", "Unexpected end of input file."},
      {"groups only", "zip\r\nmodem\r\n", "Unexpected end of input file."},
      {"last group line without a line end", "zip\r\nmodem", "Unexpected end of input file."},
      {"marker behind Ctrl-Z", "zip\r\n\x1A<SEARCH>\r\n", "Unexpected end of input file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ::unlink(dir_.path("REQ.ZQS").c_str());
    if (c.file != nullptr)
      writeFileBytes(dir_.path("REQ.ZQS"), c.file);
    SearchRequest request;
    try {
      request.readRequest("REQ");
      ADD_FAILURE() << "no error";
    } catch (const SystemError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

TEST_F(ReadRequestTest, CutsOnlyTheFileNameAtItsFirstDot) {
  ASSERT_EQ(::mkdir(dir_.path("BBS.1").c_str(), 0777), 0);
  writeFileBytes(dir_.path("BBS.1/req.zqs"), "zip\r\n<SEARCH>\r\n");
  const TestCase<std::string, std::string> cases[] = {
      {"BBS.1\\REQ", "BBS.1\\REQ"},
      {"BBS.1/REQ.XYZ", "BBS.1/REQ"},
      {"BBS.1\\REQ.X.Y", "BBS.1\\REQ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    console_.clear();
    SearchRequest request;
    request.readRequest(c.input);  // found without regard to case
    EXPECT_EQ(request.baseName(), c.result);
    EXPECT_EQ(console().substr(0, console().find('\n')), "Reading: " + c.result + ".ZQS");
  }
}

}  // namespace
