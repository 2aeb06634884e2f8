// Group lines and how a group collects its hits (records filled by hand).
#include "search/query.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>

#include "search/search_directory.h"
#include "tests/support/test_case.h"

namespace {

using Words = std::vector<std::string>;
using Records = std::vector<std::int32_t>;

Words words(const std::vector<SearchTerm>& terms) {
  Words out;
  for (const SearchTerm& t : terms)
    out.push_back(t.word);
  return out;
}

TEST(SearchGroupTest, ParsesGroupLines) {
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
      {"AND AND AND", {{"AND", "AND"}, {}}},
      {"ANDY FAST NOTE X", {{"ANDY"}, {}}},  // operators are exact
      {"MODEM and FAST", {{"MODEM"}, {}}},   // operators are upper case only
      {"  MODEM\t\tAND   FAST\t", {{"MODEM", "FAST"}, {}}},
      {"C++ AND (BETA) NOT V1.0", {{"C++", "(BETA)"}, {"V1.0"}}},  // punctuation stays
      {"MODEM AND MODEM NOT MODEM", {{"MODEM", "MODEM"}, {"MODEM"}}},
      {"", {{}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    SearchGroup group(c.input);
    EXPECT_EQ(words(group.required()), c.result.required);
    EXPECT_EQ(words(group.excluded()), c.result.excluded);
  }
}

// A group line whose terms get the given records, in term order.
SearchGroup groupWith(const std::string& line, std::vector<Records> required,
                      std::vector<Records> excluded = {}) {
  SearchGroup group(line);
  EXPECT_EQ(group.required().size(), required.size());
  EXPECT_EQ(group.excluded().size(), excluded.size());
  for (std::size_t i = 0; i < required.size(); ++i)
    group.required()[i].records = required[i];
  for (std::size_t i = 0; i < excluded.size(); ++i)
    group.excluded()[i].records = excluded[i];
  return group;
}

TEST(SearchGroupTest, CollectsRecordsWithAllRequiredAndNoExcludedWord) {
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* label;
    std::string line;
    std::vector<Records> required;
    std::vector<Records> excluded;
    HitMap hits;
  };
  const Case cases[] = {
      {"and / not",
       "MODEM AND FAST NOT ISDN",
       {{1, 9, 7, 3, 5}, {5, 3, 2, 9}},
       {{9}},
       {{3, "MODEM"}, {5, "MODEM"}}},
      {"one word, ascending whatever the chain order",
       "ZIP",
       {{1, 100, 99, 5}},
       {},
       {{1, "ZIP"}, {5, "ZIP"}, {99, "ZIP"}, {100, "ZIP"}}},
      {"absent required word", "MODEM AND FAST", {{1, 2}, {}}, {}, {}},
      {"absent first word", "MODEM AND FAST", {{}, {1, 2}}, {}, {}},
      {"absent excluded word excludes nothing",
       "MODEM NOT FAX",
       {{2, 1}},
       {{}},
       {{1, "MODEM"}, {2, "MODEM"}}},
      {"every record excluded", "MODEM NOT FAX NOT ISDN", {{1, 2, 3}}, {{1}, {3, 2}}, {}},
      {"extreme record numbers",
       "A AND B NOT C",
       {{kMin, -1, 0, 7, std::numeric_limits<std::int32_t>::max()}, {7, 0, kMin, -1}},
       {{-1}},
       {{kMin, "A"}, {0, "A"}, {7, "A"}}},
      {"the marker value excluded", "A NOT C", {{kMin, 4}}, {{kMin}}, {{4, "A"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SearchDirectory directory("QL000001 X");
    groupWith(c.line, c.required, c.excluded).collectHits(directory);
    EXPECT_EQ(directory.hits(), c.hits);
  }
}

TEST(SearchGroupTest, TheFirstGroupToMatchARecordKeepsItsWord) {
  SearchGroup modem = groupWith("MODEM", {{2, 1}});
  SearchGroup fax = groupWith("FAX", {{3, 2}});
  SearchDirectory modemFirst("QL000001 X");
  modem.collectHits(modemFirst);
  fax.collectHits(modemFirst);
  EXPECT_EQ(modemFirst.hits(), (HitMap{{1, "MODEM"}, {2, "MODEM"}, {3, "FAX"}}));
  SearchDirectory faxFirst("QL000001 X");
  fax.collectHits(faxFirst);
  modem.collectHits(faxFirst);
  EXPECT_EQ(faxFirst.hits(), (HitMap{{1, "MODEM"}, {2, "FAX"}, {3, "FAX"}}));
}

// The hash sets must give exactly what scanning the lists gives.
TEST(SearchGroupTest, AgreesWithListScansOnRandomChains) {
  std::mt19937 random(12345);
  auto randomRecords = [&](int count, int range) {
    Records records;
    std::uniform_int_distribution<std::int32_t> pick(-range / 8, range);
    for (int i = 0; i < count; ++i) {
      std::int32_t r = pick(random);
      if (std::find(records.begin(), records.end(), r) == records.end())
        records.push_back(r);
    }
    return records;
  };
  auto contains = [](const Records& list, std::int32_t r) {
    return std::find(list.begin(), list.end(), r) != list.end();
  };
  // Three groups into one directory: the hits are the union, each record with
  // the word of the first group that matched it, in ascending record order.
  const char* const lines[] = {"A AND B AND C NOT D NOT E", "F NOT G", "H AND I"};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    int range = 1 << (round % 12 + 1);
    std::map<std::int32_t, std::string> expected;  // the list scans, as a sorted map
    SearchDirectory directory("QL000001 X");
    for (const char* line : lines) {
      SearchGroup group(line);
      std::vector<Records> required, excluded;
      for (std::size_t i = 0; i < group.required().size(); ++i) {
        required.push_back(randomRecords(round * (3 - static_cast<int>(i)), range));
      }
      for (std::size_t i = 0; i < group.excluded().size(); ++i) {
        excluded.push_back(randomRecords(round / (1 + static_cast<int>(i)), range));
      }
      for (std::int32_t r : required[0]) {
        bool match = std::all_of(required.begin() + 1, required.end(),
                                 [&](const Records& l) { return contains(l, r); }) &&
                     std::none_of(excluded.begin(), excluded.end(),
                                  [&](const Records& l) { return contains(l, r); });
        if (match)
          expected.try_emplace(r, group.required()[0].word);
      }
      groupWith(line, required, excluded).collectHits(directory);
    }
    std::vector<std::pair<std::int32_t, std::string>> actual;
    for (const auto& [record, word] : directory.hits())
      actual.emplace_back(record, std::string(word));
    EXPECT_EQ(actual, (std::vector<std::pair<std::int32_t, std::string>>(expected.begin(),
                                                                         expected.end())));
  }
}

}  // namespace
