/*
 * Turns a corpus into randomised benchmark requests and writes each one as request-file text, as
 * one SQLite FTS5 statement, and, from that statement's output rows, as the expected response
 * text. requestSql and responseFromRows share the row-id layout of bench_requests.h, with the
 * listing index above kRowShift and the record below, and carry the group number back in each row.
 */
#include "bench/bench_requests.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace {

// Words usable in a request line: printable, not an operator, not the marker.
bool usableWord(const std::string& key) {
  // AND and NOT would read as operators, and every byte must be above blank and below 127.
  if (key == "AND" || key == "NOT" || key.find("<SEARCH>") != std::string::npos)
    return false;
  return std::all_of(key.begin(), key.end(), [](char c) { return c > ' ' && c < 127; });
}

struct Vocabulary {
  // Words by how many records (over the whole corpus) hold them.
  std::vector<std::string> rare;      // 1 to 10
  std::vector<std::string> medium;    // 11 to 1,000
  std::vector<std::string> frequent;  // more than 1,000
};

Vocabulary vocabulary(const std::vector<BenchListing>& corpus, const std::vector<int>& ordinary) {
  // Counts are summed over ordinary listings only: a word in 5 records of one listing and 8 of
  // another totals 13, which makes it a medium word.
  std::unordered_map<std::string, std::size_t> frequency;
  for (int l : ordinary) {
    for (const IndexWord& w : corpus[l].words)
      frequency[w.key] += w.records.size();
  }
  Vocabulary v;
  std::vector<std::pair<std::string, std::size_t>> sorted(frequency.begin(), frequency.end());
  std::sort(sorted.begin(), sorted.end());  // a fixed order for a fixed seed
  for (const auto& [key, n] : sorted) {
    if (!usableWord(key))
      continue;
    (n <= 10 ? v.rare : n <= 1000 ? v.medium : v.frequent).push_back(key);
  }
  return v;
}

const std::string& pick(const std::vector<std::string>& words, std::mt19937& random) {
  return words[std::uniform_int_distribution<std::size_t>(0, words.size() - 1)(random)];
}

// Rotates from class which (0 rare, 1 medium, 2 frequent) to the first non-empty one, so which 1
// with no medium words gives frequent.
const std::vector<std::string>& someClass(const Vocabulary& v, int which) {
  const std::vector<std::string>* classes[] = {&v.rare, &v.medium, &v.frequent};
  for (int i = 0; i < 3; ++i) {
    const auto* c = classes[(which + i) % 3];
    if (!c->empty())
      return *c;
  }
  return v.frequent;
}

// Required tokens are joined by AND and excluded ones by OR inside a NOT, each quoted: required
// {A, B} with excluded {C} gives ("41" AND "42") NOT ("43").
std::string ftsQuery(const BenchGroup& group) {
  std::string required;
  for (const std::string& w : group.required) {
    if (!required.empty())
      required.append(" AND ");
    required.append("\"").append(hexToken(w)).append("\"");
  }
  if (group.excluded.empty())
    return required;
  std::string excluded;
  for (const std::string& w : group.excluded) {
    if (!excluded.empty())
      excluded.append(" OR ");
    excluded.append("\"").append(hexToken(w)).append("\"");
  }
  std::string q;
  q.append("(").append(required).append(") NOT (").append(excluded).append(")");
  return q;
}

}  // namespace

// Letters a to z fold to upper case before each byte becomes two lowercase hex digits, so "ab" and
// "AB" both give "4142".
std::string hexToken(const std::string& key) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : key) {
    unsigned char folded = (c >= 'a' && c <= 'z') ? c - 32 : c;
    out += digits[folded >> 4];
    out += digits[folded & 15];
  }
  return out;
}

std::vector<BenchRequest> makeRequests(const std::vector<BenchListing>& corpus,
                                       const std::vector<int>& ordinary, int count,
                                       std::mt19937& random) {
  Vocabulary v = vocabulary(corpus, ordinary);
  std::vector<BenchRequest> requests;
  auto chance = [&](int percent) {
    return std::uniform_int_distribution<int>(0, 99)(random) < percent;
  };
  for (int i = 0; i < count; ++i) {
    BenchRequest r;
    int groups = std::uniform_int_distribution<int>(1, 3)(random);
    for (int g = 0; g < groups; ++g) {
      BenchGroup group;
      // The first word's class cycles with request and group number. Even groups may add a
      // frequent required word and a medium excluded word, odd groups a medium required word and a
      // frequent excluded word, and 10% of groups exclude a rare word.
      group.required.push_back(pick(someClass(v, (i + g) % 3), random));
      if (chance(35))
        group.required.push_back(pick(someClass(v, 2 - g % 2), random));
      if (chance(30))
        group.excluded.push_back(pick(someClass(v, 1 + g % 2), random));
      if (chance(10))
        group.excluded.push_back(pick(someClass(v, 0), random));
      r.groups.push_back(std::move(group));
    }
    std::vector<int> listings = ordinary;
    std::shuffle(listings.begin(), listings.end(), random);
    // Every tenth request names all ordinary listings and the rest a random count from 20 (fewer
    // in a smaller corpus) up to all. A random count equal to the whole set is labelled "all" too.
    int least = std::min<int>(20, static_cast<int>(listings.size()));
    int n = i % 10 == 0 ? static_cast<int>(listings.size())
                        : std::uniform_int_distribution<int>(
                              least, static_cast<int>(listings.size()))(random);
    listings.resize(static_cast<std::size_t>(n));
    r.listings = std::move(listings);
    r.label = n == static_cast<int>(ordinary.size()) ? "all" : "mixed";
    requests.push_back(std::move(r));
  }
  return requests;
}

std::string requestFile(const BenchRequest& request, const std::vector<BenchListing>& corpus) {
  std::string out;
  for (const BenchGroup& g : request.groups) {
    out += g.required[0];
    for (std::size_t i = 1; i < g.required.size(); ++i)
      out += " AND " + g.required[i];
    for (const std::string& w : g.excluded)
      out += " NOT " + w;
    out += "\r\n";
  }
  out += "<SEARCH>\r\n";
  for (int l : request.listings)
    out += corpus[l].name + ".DBF Listing " + corpus[l].name + "\r\n";
  return out;
}

std::string requestSql(const BenchRequest& request) {
  std::ostringstream sql;
  sql << "WITH req(pos, lid) AS (VALUES ";
  for (std::size_t p = 0; p < request.listings.size(); ++p) {
    sql << (p ? "," : "") << "(" << p << "," << request.listings[p] << ")";
  }
  sql << "), h(id, g) AS (";
  for (std::size_t g = 0; g < request.groups.size(); ++g) {
    sql << (g ? " UNION ALL " : "") << "SELECT rowid, " << g << " FROM t WHERE t MATCH '"
        << ftsQuery(request.groups[g]) << "'";
  }
  // The mask recovers the record, and the shift gives the listing that is joined to its position.
  // min(h.g) keeps the lowest group when a record matches several, and sqlite3's list output gives
  // "pos|record|group" lines.
  sql << ") SELECT req.pos, h.id & " << ((1 << kRowShift) - 1) << ", min(h.g)"
      << " FROM h JOIN req ON req.lid = (h.id >> " << kRowShift << ")"
      << " GROUP BY req.pos, h.id ORDER BY req.pos, h.id;\n";
  return sql.str();
}

std::string responseFromRows(const BenchRequest& request, const std::vector<BenchListing>& corpus,
                             const std::string& rows) {
  std::map<std::size_t, std::map<std::int64_t, int>> hits;  // pos -> record -> group
  std::istringstream in(rows);
  std::string line;
  while (std::getline(in, line)) {
    std::size_t pos;
    std::int64_t record;
    int group;
    char bar1, bar2;
    std::istringstream fields(line);
    // Lines that do not parse as number, separator, number, separator, number are skipped. The
    // maps order the output by position and then record, and listings without hits are left out.
    if (fields >> pos >> bar1 >> record >> bar2 >> group)
      hits[pos][record] = group;
  }
  std::string out;
  for (const auto& [pos, records] : hits) {
    const std::string& name = corpus[request.listings[pos]].name;
    out += "\r\n" + name + ".DBF Listing " + name + "\r\n";
    for (const auto& [record, group] : records) {
      // Each hit line gives the record and its group's first required word.
      out += std::to_string(record) + " " + request.groups[group].required[0] + "\r\n";
    }
  }
  return out;
}
