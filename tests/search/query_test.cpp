// Group lines, and the hits of groups in one listing's index: against a plain
// evaluation (every term's chain read, list scans, a sorted map of hits) on
// random indexes and requests that repeat words, groups and 16-character keys.
#include "search/query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <sstream>

#include "index/coding.h"
#include "index/index_file.h"
#include "index/storage_error.h"
#include "search/listing_search.h"
#include "search/search_directory.h"
#include "tests/search/search_fixture.h"
#include "tests/support/test_case.h"

namespace {

using Words = std::vector<std::string>;

Words words(const QuerySet& query, std::span<const WordId> ids) {
  Words out;
  for (WordId id : ids)
    out.emplace_back(query.word(id));
  return out;
}

TEST(QuerySetTest, ParsesGroupLines) {
  struct Parsed {
    Words required;
    Words excluded;
  };
  const TestCase<std::string, Parsed> cases[] = {
      {"MODEM AND FAST NOT ISDN", {{"MODEM", "FAST"}, {"ISDN"}}},
      {"MODEM FAST", {{"MODEM"}, {}}},                // no implied AND
      {"NOT MODEM", {{"NOT"}, {}}},                   // the first token is a word
      {"MODEM AND NOT FAX", {{"MODEM", "NOT"}, {}}},  // AND takes NOT as a word
      {"MODEM NOT AND", {{"MODEM"}, {"AND"}}},
      {"MODEM NOT", {{"MODEM"}, {}}},  // trailing operator ignored
      {"MODEM AND", {{"MODEM"}, {}}},
      {"MODEM NOT FAX NOT ISDN", {{"MODEM"}, {"FAX", "ISDN"}}},
      {"AND AND AND", {{"AND"}, {}}},        // a word named twice counts once
      {"ANDY FAST NOTE X", {{"ANDY"}, {}}},  // operators are exact
      {"MODEM and FAST", {{"MODEM"}, {}}},   // operators are upper case only
      {"  MODEM\t\tAND   FAST\t", {{"MODEM", "FAST"}, {}}},
      {"C++ AND (BETA) NOT V1.0", {{"C++", "(BETA)"}, {"V1.0"}}},  // punctuation stays
      {"MODEM AND MODEM NOT MODEM NOT MODEM", {{"MODEM"}, {"MODEM"}}},
      {"B AND A AND B NOT C NOT A NOT C", {{"B", "A"}, {"C", "A"}}},  // line order kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    QuerySet query;
    query.addGroup(c.input);
    ASSERT_EQ(query.groups().size(), 1u);
    EXPECT_EQ(words(query, query.required(query.groups()[0])), c.result.required);
    EXPECT_EQ(words(query, query.excluded(query.groups()[0])), c.result.excluded);
  }
}

TEST(QuerySetTest, KeepsEachWordOnceAndDropsGroupsThatRepeatAnEarlierOne) {
  QuerySet query;
  for (const char* line : {"ZIP", "ZIP", "ZIP ZAP", "MODEM AND FAST NOT ISDN",
                           "FAST AND MODEM NOT ISDN AND FAST", "MODEM AND FAST", "", "FAST"}) {
    query.addGroup(line);
  }
  std::vector<Words> firstWords;
  for (const QuerySet::Group& group : query.groups())
    firstWords.push_back(words(query, query.required(group)));
  EXPECT_EQ(firstWords,
            (std::vector<Words>{{"ZIP"}, {"MODEM", "FAST"}, {"MODEM", "FAST"}, {"FAST"}}));
  EXPECT_EQ(words(query, query.excluded(query.groups()[2])), Words{});
  EXPECT_EQ(query.wordCount(), 4u);  // ZIP, MODEM, FAST, ISDN (ZAP is no term)
}

using Hits = std::vector<std::pair<std::int32_t, std::string>>;

// The plain evaluation: each group in turn, each term's chain read for it,
// list scans, the first group's word kept for a record.
Hits plainEvaluation(const std::vector<std::string>& lines, IndexFile& index) {
  std::map<std::int32_t, std::string> hits;
  for (const std::string& line : lines) {
    std::vector<std::string> required, excluded;
    std::istringstream in(line);
    std::string token;
    if (!(in >> token))
      continue;
    required.push_back(token);
    while (in >> token) {
      if (token != "AND" && token != "NOT")
        continue;
      std::string word;
      if (!(in >> word))
        break;
      (token == "AND" ? required : excluded).push_back(word);
    }
    std::vector<std::vector<std::int32_t>> req(required.size()), exc(excluded.size());
    for (std::size_t i = 0; i < required.size(); ++i)
      index.readOccurrences(required[i], req[i]);
    for (std::size_t i = 0; i < excluded.size(); ++i)
      index.readOccurrences(excluded[i], exc[i]);
    auto contains = [](const std::vector<std::int32_t>& list, std::int32_t r) {
      return std::find(list.begin(), list.end(), r) != list.end();
    };
    for (std::int32_t r : req[0]) {
      bool match =
          std::all_of(req.begin() + 1, req.end(), [&](auto& l) { return contains(l, r); }) &&
          std::none_of(exc.begin(), exc.end(), [&](auto& l) { return contains(l, r); });
      if (match)
        hits.try_emplace(r, required[0]);
    }
  }
  return Hits(hits.begin(), hits.end());
}

class ListingSearchTest : public SearchFixture {};

TEST_F(ListingSearchTest, AgreesWithAPlainEvaluationOnRandomIndexesAndRequests) {
  ASSERT_EQ(::mkdir("INDEXES", 0777), 0);
  ASSERT_EQ(::mkdir("INDEXES/1", 0777), 0);
  // Two words share their first 16 characters, so one index key.
  const std::vector<std::string> vocabulary = {
      "A", "B", "C", "D", "E", "NOT", "AND", "LONGWORD16CHARSX1", "LONGWORD16CHARSX2", "MISSING"};
  std::mt19937 random(4242);
  auto pick = [&](std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
  };
  ListingSearch search;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    const std::string path = "INDEXES\\1\\QL000001.NDX";
    ::unlink("INDEXES/1/QL000001.NDX");
    {
      IndexFile index(path, IndexMode::Build);
      const int records = 1 + static_cast<int>(pick(200));
      const bool wide = round % 5 == 0;  // record numbers of any value, as a foreign file has
      for (int r = 0; r < records; ++r) {
        std::int32_t record = wide ? static_cast<std::int32_t>(random()) : r * 3 - 5;
        for (std::size_t w = pick(4); w-- > 0;)
          index.addOccurrence(vocabulary[pick(vocabulary.size() - 1)], record);
      }
      index.close();
    }
    std::vector<std::string> lines;
    for (std::size_t g = 1 + pick(6); g-- > 0;) {
      std::string line = vocabulary[pick(vocabulary.size())];
      for (std::size_t t = pick(5); t-- > 0;) {
        line += pick(2) ? " AND " : " NOT ";
        line += vocabulary[pick(vocabulary.size())];
      }
      lines.push_back(line);
      if (pick(3) == 0)
        lines.push_back(lines[pick(lines.size())]);  // a group named again
    }
    QuerySet query;
    for (const std::string& line : lines)
      query.addGroup(line);
    IndexFile index(path, IndexMode::Search);
    Hits actual;
    for (int repeat = 0; repeat < 2; ++repeat) {  // the state of a run does not leak
      actual.clear();
      for (const auto& [record, word] : search.run(query, index))
        actual.emplace_back(record, std::string(query.word(word)));
      EXPECT_EQ(actual, plainEvaluation(lines, index));
    }
  }
}

// A chain that cannot change the answer is not read: here one that loops,
// which any read reports.
TEST_F(ListingSearchTest, ReadsNoChainThatCannotChangeTheAnswer) {
  ASSERT_EQ(::mkdir("INDEXES", 0777), 0);
  ASSERT_EQ(::mkdir("INDEXES/1", 0777), 0);
  const std::string path = "INDEXES\\1\\QL000001.NDX";
  std::int32_t looped;
  {
    IndexFile index(path, IndexMode::Build);
    index.addOccurrence("A", 1);
    index.addOccurrence("A", 2);
    index.addOccurrence("B", 3);
    index.addOccurrence("LOOPED", 1);
    index.addOccurrence("LOOPED", 3);
    looped = index.chainHead("LOOPED");
    index.close();
  }
  {
    std::fstream file("INDEXES/1/QL000001.NDX", std::ios::in | std::ios::out | std::ios::binary);
    unsigned char next[4];
    putInt32(next, looped);  // the head's next is the head
    file.seekp(looped);
    file.write(reinterpret_cast<const char*>(next), 4);
  }
  const TestCase<std::vector<std::string>, bool> cases[] = {
      {{"A NOT LOOPED"}, true},        {{"A AND LOOPED"}, true},
      {{"A", "A NOT LOOPED"}, false},   // every record with A is hit already
      {{"A", "A AND LOOPED"}, false},   // the same, with LOOPED required
      {{"A AND B NOT LOOPED"}, false},  // no record holds both A and B
      {{"A", "B AND LOOPED"}, true},    // record 3 may match
  };
  ListingSearch search;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.back());
    QuerySet query;
    for (const std::string& line : c.input)
      query.addGroup(line);
    IndexFile index(path, IndexMode::Search);
    bool read = false;
    try {
      search.run(query, index);
    } catch (const InternalError& e) {
      EXPECT_STREQ(e.what(),
                   ("[CHAINLOOP] The chain at " + std::to_string(looped) + " loops").c_str());
      read = true;
    }
    EXPECT_EQ(read, c.result);
  }
}

}  // namespace
