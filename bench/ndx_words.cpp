#include "bench/ndx_words.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

constexpr std::size_t kNodeBytes = 488;
constexpr std::size_t kChildren = 4;
constexpr std::size_t kValues = 88;
constexpr std::size_t kKeys = 168;
constexpr std::size_t kKeyLength = 16;
constexpr int kMaxKeys = 20;
constexpr int kMaxDepth = 64;

class Walker {
 public:
  Walker(std::string path, std::vector<unsigned char> bytes, ChainRecords records)
      : path_(std::move(path)), bytes_(std::move(bytes)), records_(records) {}

  std::vector<IndexWord> walk() {
    std::int32_t start = word(0);
    visit(word(at(start, 4)), 0);
    return std::move(words_);
  }

 private:
  [[noreturn]] void damaged(const std::string& what) const {
    throw std::runtime_error(path_ + ": " + what);
  }

  // Checks that `length` bytes at `offset` lie inside the file.
  std::size_t at(std::int64_t offset, std::size_t length) const {
    if (offset < 0 || static_cast<std::uint64_t>(offset) + length > bytes_.size()) {
      damaged("offset " + std::to_string(offset) + " outside the file");
    }
    return static_cast<std::size_t>(offset);
  }

  std::int32_t word(std::size_t offset) const {
    at(static_cast<std::int64_t>(offset), 4);
    const unsigned char* p = bytes_.data() + offset;
    return static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                     std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
  }

  void visit(std::int32_t offset, int depth) {
    if (offset == -1)
      return;
    if (depth > kMaxDepth)
      damaged("tree too deep");
    std::size_t node = at(offset, kNodeBytes);
    std::int32_t count = word(node);
    if (count < 1 || count > kMaxKeys)
      damaged("node count " + std::to_string(count));
    for (std::int32_t i = 0; i <= count; ++i) {
      visit(word(node + kChildren + 4 * static_cast<std::size_t>(i)), depth + 1);
      if (i < count)
        addWord(node, static_cast<std::size_t>(i));
    }
  }

  void addWord(std::size_t node, std::size_t i) {
    const unsigned char* slot = bytes_.data() + node + kKeys + kKeyLength * i;
    std::string key(slot, std::find(slot, slot + kKeyLength, '\0'));
    for (char& c : key) {
      if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 32);
    }
    IndexWord entry{std::move(key), {}};
    std::size_t limit = bytes_.size() / 12 + 1;
    for (std::int32_t next = word(node + kValues + 4 * i); next != -1; next = word(at(next, 8))) {
      if (limit-- == 0)
        damaged("chain loops");
      entry.records.push_back(word(at(next, 8) + 4));
    }
    std::sort(entry.records.begin(), entry.records.end());
    if (records_ == ChainRecords::Distinct) {
      entry.records.erase(std::unique(entry.records.begin(), entry.records.end()),
                          entry.records.end());
    }
    words_.push_back(std::move(entry));
  }

  std::string path_;
  std::vector<unsigned char> bytes_;
  ChainRecords records_;
  std::vector<IndexWord> words_;
};

}  // namespace

std::vector<IndexWord> readIndexWords(const std::string& path, ChainRecords records) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    throw std::runtime_error(path + ": cannot be read");
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  Walker walker(path, std::move(bytes), records);
  return walker.walk();
}
