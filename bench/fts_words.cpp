// fts_words: writes the keys of every index file below a program folder's
// INDEXES tree as one JSON object, for the FTS5 side of bench/run, which loads
// it with a single INSERT ... SELECT over json_each(readfile(FILE)).
//
//   fts_words --host DIR --out FILE [--tokens plain|hex]
//
// One member per (listing, record) that holds a word: the name is the row id
// (listing number in the high bits, record number in the low ones, the
// listings in name order, as search_bench numbers them), the value the
// record's keys separated by blanks, one per chain node: a word stored twice
// for a record is given twice, so both sides index the same occurrences.
//
//   {"16777217":"ZLIB COMPRESSION LIBRARY","16777218":"RUNTIME ZLIB",...}
//
// The keys are those the index holds (at most 16 bytes, ASCII letters
// upper-cased). FTS5's ascii tokenizer keeps letters, digits and bytes from
// 128 up as one token and splits at anything else, so "plain" tokens keep
// those bytes and write every other byte (and byte 255 itself) as byte 255
// and two hex digits: one token per key, and distinct keys stay distinct.
// "hex" writes every byte as two hex digits, as search_bench does.
//
// Prints one line of counts: listings, rows, occurrences, pairs (distinct
// key and row), words (distinct keys), for checking what FTS5 indexed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bench/bench_requests.h"
#include "bench/ndx_words.h"

namespace {

namespace fs = std::filesystem;

struct Options {
  std::string host;
  std::string out;
  bool hex = false;
};

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--host")
      o.host = value;
    else if (flag == "--out")
      o.out = value;
    else if (flag == "--tokens" && (value == "plain" || value == "hex"))
      o.hex = value == "hex";
    else
      throw std::runtime_error("unknown option " + flag + " " + value);
  }
  if (argc % 2 == 0 || o.host.empty() || o.out.empty())
    throw std::runtime_error("usage: fts_words --host DIR --out FILE [--tokens plain|hex]");
  return o;
}

// The index files below host/INDEXES/<digit>/, as (listing name, path), in
// name order.
std::vector<std::pair<std::string, std::string>> findIndexes(const std::string& host) {
  std::vector<std::pair<std::string, std::string>> found;
  for (char d = '0'; d <= '9'; ++d) {
    fs::path folder = fs::path(host) / "INDEXES" / std::string(1, d);
    if (!fs::is_directory(folder))
      continue;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      std::string name = e.path().filename().string();
      std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      });
      if (ext == ".NDX" && e.is_regular_file())
        found.emplace_back(name.substr(0, name.size() - 4), e.path().string());
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool keptByTokenizer(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= 128 && c != 255);
}

std::string plainToken(const std::string& key) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : key) {
    if (keptByTokenizer(c)) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(255);
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

struct Counts {
  std::size_t listings = 0, rows = 0, occurrences = 0, pairs = 0;
  std::unordered_set<std::string> words;
};

void writeListing(std::ostream& json, int listing, const std::vector<IndexWord>& words, bool hex,
                  Counts& counts) {
  std::map<std::int32_t, std::string> rows;
  for (const IndexWord& w : words) {
    std::string token = hex ? hexToken(w.key) : plainToken(w.key);
    for (std::size_t i = 0; i < w.records.size(); ++i) {
      if (w.records[i] < 0 || w.records[i] >= (std::int32_t{1} << kRowShift))
        throw std::runtime_error("record " + std::to_string(w.records[i]) + " out of range");
      std::string& text = rows[w.records[i]];
      if (!text.empty())
        text += ' ';
      text += token;
      if (i == 0 || w.records[i] != w.records[i - 1])
        ++counts.pairs;
    }
    counts.occurrences += w.records.size();
    counts.words.insert(w.key);
  }
  for (const auto& [record, text] : rows) {
    json << (counts.rows++ == 0 ? "{" : ",\n") << '"' << rowId(listing, record) << "\":\"" << text
         << '"';
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    Options o = parseOptions(argc, argv);
    auto indexes = findIndexes(o.host);
    if (indexes.empty())
      throw std::runtime_error(o.host + "/INDEXES holds no index file");
    if (indexes.size() >= (std::size_t{1} << (63 - kRowShift)))
      throw std::runtime_error("too many listings for the row ids");
    std::ofstream json(o.out, std::ios::binary | std::ios::trunc);
    Counts counts;
    for (const auto& [name, path] : indexes) {
      writeListing(json, static_cast<int>(counts.listings++),
                   readIndexWords(path, ChainRecords::EveryOccurrence), o.hex, counts);
    }
    json << (counts.rows == 0 ? "{}\n" : "}\n");
    json.close();
    if (!json)
      throw std::runtime_error(o.out + ": cannot be written");
    std::printf("listings %zu rows %zu occurrences %zu pairs %zu words %zu\n", counts.listings,
                counts.rows, counts.occurrences, counts.pairs, counts.words.size());
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "fts_words: " << e.what() << "\n";
    return 1;
  }
}
