// ndxtool: looks inside a keyword index file.
//
//   ndxtool dump [--nodes] FILE   the file header, the free-space ring, the tree
//                                 header, (with --nodes every tree node,) and every
//                                 word in key order with the records of its chain
//                                 in chain order
//   ndxtool check FILE            verifies every invariant of the file (see
//                                 index/index_check.h); prints a summary, or the
//                                 first violation on standard error
//
//   ndxtool summary rebuild [FOLDER]
//                                 writes the listing summary of the program
//                                 folder FOLDER (default: the current one),
//                                 INDEXES\SUMMARY.DAT, anew from its index files
//   ndxtool summary check [FOLDER]
//                                 compares that summary with the index files
//                                 (summary/summary_check.h); one line per problem
//                                 on standard error, then a count of its listings
//
// Exit status: 0 when the file is sound, 1 when it is not (or cannot be read,
// or the summary cannot be written), 2 on a usage error. Only summary rebuild
// writes anything.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "index/index_check.h"
#include "summary/summary_check.h"
#include "summary/summary_store.h"

namespace {

class Dumper : public IndexVisitor {
 public:
  explicit Dumper(bool nodes) : nodes_(nodes) {}

  void fileHeader(const IndexHeaderInfo& h) override {
    std::printf("file header: start %d, end %d, nodeSize %d (file of %lld bytes)\n", h.start, h.end,
                h.nodeSize, static_cast<long long>(h.fileSize));
  }
  void ringNode(const RingNodeInfo& n) override {
    std::printf("free-space node at %d: magic 0x%04X, count %d, next %d\n", n.offset,
                static_cast<unsigned>(n.magic), n.count, n.next);
    for (const auto& [loc, space] : n.ranges)
      std::printf("  free %d..%d (%d bytes)\n", loc, loc + space - 1, space);
  }
  void treeHeader(const TreeHeaderInfo& t) override {
    if (t.legacy) {
      std::printf("tree header at %d (legacy layout): root %d\n", t.offset, t.root);
      return;
    }
    std::printf(
        "tree header at %d: root %d, version %d, entries %d, keyLength %d, order %d, minFill %d, "
        "flags %d\n",
        t.offset, t.root, t.version, t.entries, t.keyLength, t.order, t.minFill, t.flags);
  }
  void treeNode(std::int32_t offset, int depth, std::int32_t count, bool leaf) override {
    if (nodes_) {
      std::printf("node at %d: depth %d, %d keys, %s\n", offset, depth, count,
                  leaf ? "leaf" : "inner");
    }
  }
  void word(std::string_view key, std::int32_t head,
            const std::vector<std::int32_t>& records) override {
    std::printf("\"%s\" (chain at %d):", printableKey(key).c_str(), head);
    for (std::int32_t record : records)
      std::printf(" %d", record);
    std::printf("\n");
  }

 private:
  bool nodes_;
};

int usage() {
  std::fprintf(stderr,
               "usage: ndxtool dump [--nodes] FILE\n       ndxtool check FILE\n"
               "       ndxtool summary rebuild|check [FOLDER]\n");
  return 2;
}

int summaryCommand(std::string_view command, const char* folder) {
  if (folder != nullptr && ::chdir(folder) != 0) {
    std::fprintf(stderr, "%s: no such folder\n", folder);
    return 1;
  }
  if (command == "rebuild") {
    if (!summary_store::rebuild()) {
      std::fprintf(stderr, "INDEXES\\SUMMARY.DAT cannot be written.\n");
      return 1;
    }
  }
  const SummaryCheck check = checkSummary();
  for (const SummaryFileCheck& file : check.files) {
    for (const std::string& problem : file.problems)
      std::fprintf(stderr, "%s: %s\n", file.path.c_str(), problem.c_str());
    if (file.present) {
      std::printf("%s: %u listings (%u current, %u stale, %u wrong), %u words, %llu bytes\n",
                  file.path.c_str(), file.listings, file.current, file.stale, file.wrong,
                  file.words, static_cast<unsigned long long>(file.bytes));
    }
  }
  if (check.ignoredLogBytes > 0) {
    std::printf("%s: %llu bytes after the last sound part are ignored\n",
                summary_store::kAdditionsPath,
                static_cast<unsigned long long>(check.ignoredLogBytes));
  }
  std::printf("%u index files without a current entry: searches open them\n", check.unsummarised);
  return check.sound() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3)
    return usage();
  const std::string_view command = argv[1];
  if (command == "summary" && (argc == 3 || argc == 4)) {
    const std::string_view action = argv[2];
    if (action != "rebuild" && action != "check")
      return usage();
    return summaryCommand(action, argc == 4 ? argv[3] : nullptr);
  }
  if (command == "check" && argc == 3) {
    const IndexCheck check = checkIndex(argv[2]);
    if (!check.ok()) {
      std::fprintf(stderr, "%s: %s\n", argv[2], check.problem.c_str());
      return 1;
    }
    std::printf("%s: ok: %lld words, %lld occurrences, %lld tree nodes, depth %d\n", argv[2],
                static_cast<long long>(check.words), static_cast<long long>(check.occurrences),
                static_cast<long long>(check.nodes), check.depth);
    return 0;
  }
  if (command == "dump" && (argc == 3 || (argc == 4 && std::string_view(argv[2]) == "--nodes"))) {
    const char* file = argv[argc - 1];
    Dumper dumper(argc == 4);
    const IndexCheck check = checkIndex(file, &dumper);
    std::fflush(stdout);
    if (!check.ok()) {
      std::fprintf(stderr, "%s: %s\n", file, check.problem.c_str());
      return 1;
    }
    return 0;
  }
  return usage();
}
