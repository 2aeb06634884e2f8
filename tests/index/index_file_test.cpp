// IndexFile: the documented file layouts byte for byte, chain order, the two
// opening modes and their failures, and damaged files.
#include "index/index_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include "index/coding.h"
#include "index/file_manager.h"
#include "index/index_check.h"
#include "index/keyword_tree.h"
#include "index/open_folders.h"
#include "index/storage_error.h"
#include "kstbase/console_log.h"
#include "tests/index/storage_test.h"
#include "tests/support/test_case.h"

namespace {

// Routes the console log into console_ for the whole test, so tests can compare what indexing
// prints. TearDown detaches the sink before the base class tears down, so nothing logs into a
// destroyed buffer.
class IndexFileTest : public StorageTest {
 protected:
  void SetUp() override { consoleLog().setSink(&console_, false); }
  void TearDown() override {
    consoleLog().setSink(nullptr, false);
    StorageTest::TearDown();
  }
  // Flushes first, so that anything the log still buffers is in console_ before its text is read.
  std::string consoleText() {
    consoleLog().flush();
    return console_.text();
  }
  std::vector<std::int32_t> occurrences(IndexFile& index, std::string_view word) {
    // Seeding with -99 makes any comparison fail unless readOccurrences clears the vector before
    // it appends.
    std::vector<std::int32_t> records{-99};  // must be emptied first
    index.readOccurrences(word, records);
    return records;
  }

  StringSink console_;
};

// Expected bytes of a file; `open` marks bytes whose content is ours to choose.
struct Image {
  std::string bytes;
  // Runs parallel to bytes: a true entry marks a byte that expectBytes skips.
  std::vector<bool> open;
  explicit Image(std::size_t size) : bytes(size, '\0'), open(size, false) {}
  void put(std::size_t offset, std::int32_t value) {
    putInt32(reinterpret_cast<unsigned char*>(bytes.data()) + offset, value);
  }
  void text(std::size_t offset, const std::string& s) { bytes.replace(offset, s.size(), s); }
  void leaveOpen(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
      open[i] = true;
  }
};

// A size mismatch stops the test at once through ASSERT_EQ. Otherwise only the first differing
// byte that is not left open is reported, with both values shown as unsigned numbers.
void expectBytes(const std::string& actual, const Image& expected) {
  ASSERT_EQ(actual.size(), expected.bytes.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (!expected.open[i] && actual[i] != expected.bytes[i]) {
      ADD_FAILURE() << "byte " << i << ": " << int(static_cast<unsigned char>(actual[i]))
                    << ", expected " << int(static_cast<unsigned char>(expected.bytes[i]));
      return;
    }
  }
}

// The file after indexing one word in record 1.
Image oneWordImage(const std::string& word) {
  // The 826 bytes are: a 12-byte file header, a 266-byte ring node at 12 that ends at 278, the
  // 44-byte tree header block, a 12-byte chain block, and a 492-byte root block.
  Image image(826);
  image.put(0, 282);  // start
  image.put(4, 826);  // end
  image.put(8, 266);  // nodeSize
  image.bytes[12] = 0x35;
  image.bytes[13] = 0x12;  // magic 0x1235, entries 0, count 0
  // The ring node's next word points back at 12, which is the node itself.
  image.put(274, 12);      // next
  // A block's length word counts itself: 44 = 4 + 10 header words, and the header data starts at
  // 282.
  image.put(278, 44);      // tree header block
  const std::int32_t header[] = {338, -1, 512, 1, 16, 10, 10, -1, 0, 0};
  for (int i = 0; i < 10; ++i)
    image.put(282 + 4 * i, header[i]);
  image.leaveOpen(282 + 32, 282 + 36);  // the unset header word
  // 12 = length word + next + record. The chain head's data starts at 326.
  image.put(322, 12);                   // chain node block
  image.put(326, -1);
  image.put(330, 1);
  // 492 = 4 + count (4) + 21 children (84) + 20 values (80) + 20 keys of 16 bytes (320). The data
  // starts at 338, the root offset in header[0].
  image.put(334, 492);  // root node block
  image.put(338, 1);    // count
  image.put(342, -1);
  image.put(346, -1);         // child[0], child[1]
  image.leaveOpen(350, 426);  // child[2..20]
  // The key's value is the data offset of its chain head block.
  image.put(426, 326);        // value[0]
  image.leaveOpen(430, 506);  // value[1..19]
  image.text(506, word);      // key[0], zero-padded
  image.leaveOpen(522, 826);  // key[1..19]
  return image;
}

TEST_F(IndexFileTest, OneWordMakesTheDocumentedFile) {
  const std::string file = path("ONE.NDX");
  {
    IndexFile index(file, IndexMode::Build);
    index.addOccurrence("Hello", 1);
    index.close();
  }
  expectBytes(readFileBytes(file), oneWordImage("Hello"));
  // A word new to the tree is logged with a leading '+'.
  EXPECT_EQ(consoleText(), " +Hello");
}

TEST_F(IndexFileTest, LaterOccurrencesFollowTheHead) {
  const std::string file = path("CHAIN.NDX");
  IndexFile index(file, IndexMode::Build);
  index.addOccurrence("Hello", 1);
  index.addOccurrence("HELLO", 2);
  index.addOccurrence("hello", 4);
  index.close();
  const std::string bytes = readFileBytes(file);
  // 850 = 826 + two 12-byte chain blocks. Repeated spellings add no tree data.
  ASSERT_EQ(bytes.size(), 850u);
  struct Word {
    std::size_t offset;
    std::int32_t value;
  };
  // Each new node is linked right after the head, so the chain reads head(1) → 842(4) → 830(2).
  // The head's next always names the newest node.
  const Word words[] = {
      {4, 850},                             // end
      {326, 842},    {330, 1},              // head: next, record
      {826, 12},     {830, -1},  {834, 2},  // second occurrence
      {838, 12},     {842, 830}, {846, 4},  // third, linked right behind the head
      {282 + 12, 1},                        // entries
  };
  for (const Word& w : words) {
    SCOPED_TRACE(w.offset);
    EXPECT_EQ(wordIn(bytes, w.offset), w.value);
  }
  EXPECT_EQ(bytes.substr(506, 6), std::string("Hello\0", 6));  // the first spelling stays
  // Spellings of a word already in the tree are logged with '-'.
  EXPECT_EQ(consoleText(), " +Hello -HELLO -hello");
  IndexFile search(file, IndexMode::Search);
  EXPECT_EQ(occurrences(search, "hELLo"), (std::vector<std::int32_t>{1, 4, 2}));
}

TEST_F(IndexFileTest, ReadOccurrencesReportsEachRecordOnceInChainOrder) {
  const std::string file = path("ORDER.NDX");
  IndexFile index(file, IndexMode::Build);
  // Traced: after 3 the chain is 3; after 5 it is 3,5; after 5 again 3,5,5; after 9 it is 3,9,5,5.
  // Reading drops the repeated 5.
  for (std::int32_t record : {3, 5, 5, 9})
    index.addOccurrence("word", record);
  // A Build-mode index answers searches before it is closed.
  EXPECT_EQ(occurrences(index, "WORD"), (std::vector<std::int32_t>{3, 9, 5}));
  index.close();
  IndexFile search(file, IndexMode::Search);
  EXPECT_EQ(occurrences(search, "WORD"), (std::vector<std::int32_t>{3, 9, 5}));
}

TEST_F(IndexFileTest, WordsThatCompareEqualShareOneChain) {
  // Records are numbered by position in the input, so {1,3,2} again shows later occurrences
  // inserted right behind the head.
  const TestCase<std::vector<std::string>, std::vector<std::int32_t>> cases[] = {
      {{"ZIP", "zip", "Zip"}, {1, 3, 2}},
      {{"abcdefghijklmnopXYZ", "ABCDEFGHIJKLMNOP", "abcdefghijklmnopQRSTUV"}, {1, 3, 2}},
      {{"ab\0cd", "AB"}, {1, 2}},  // the key stops at a zero byte
      {{"", ""}, {1, 2}},          // a blank file name is an empty word
      {{"naïve", "NAÏVE"}, {1}},   // only ASCII letters fold
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    const std::string file = path("SHARE.NDX");
    // Removed first, because Build on an existing file extends it instead of starting over.
    std::filesystem::remove(file);
    IndexFile index(file, IndexMode::Build);
    for (std::size_t i = 0; i < c.input.size(); ++i) {
      const std::string& w = c.input[i];
      // The vector element holds only "ab", because a std::string built from the literal stops at
      // the zero. The comparison with the literal stops there too, so this element is passed as
      // the five-byte view.
      index.addOccurrence(w == "ab\0cd" ? std::string_view("ab\0cd", 5) : std::string_view(w),
                          static_cast<std::int32_t>(i + 1));
    }
    index.close();
    IndexFile search(file, IndexMode::Search);
    EXPECT_EQ(occurrences(search, c.input[0]), c.result);
    EXPECT_TRUE(checkIndex(file).ok()) << checkIndex(file).problem;
  }
}

TEST_F(IndexFileTest, AbsentWordsAndEmptyIndexesGiveNothing) {
  const std::string empty = path("EMPTY.NDX");
  // Built and closed with no words: the file keeps only its fixed parts and an empty root.
  IndexFile(empty, IndexMode::Build).close();
  EXPECT_EQ(readFileBytes(empty).size(), 322u);  // header, ring node, tree header
  EXPECT_EQ(wordAt(empty, 282), -1);             // root
  IndexFile emptySearch(empty, IndexMode::Search);
  EXPECT_TRUE(occurrences(emptySearch, "any").empty());

  const std::string file = path("SOME.NDX");
  IndexFile index(file, IndexMode::Build);
  index.addOccurrence("present", 1);
  index.close();
  IndexFile search(file, IndexMode::Search);
  EXPECT_TRUE(occurrences(search, "absent").empty());
  // Only whole keys match: a prefix of a stored word finds nothing.
  EXPECT_TRUE(occurrences(search, "presen").empty());
}

// Every occurrence through a plain FileManager and KeywordTree, one tree
// look-up per occurrence and no word map: the file IndexFile must reproduce.
std::string referenceBuild(const std::string& file,
                           const std::vector<std::pair<std::string, std::int32_t>>& input) {
  {
    // The braces end tree and manager before the bytes are read back.
    FileManager manager(file);
    KeywordTree tree(manager);
    for (const auto& [word, record] : input) {
      // The chain node is allocated before the look-up, so its block comes before any node that
      // insert creates. The same order appears in oneWordImage, with the chain block at 322 and
      // the root at 334.
      const std::int32_t n = manager.allocate(8);
      std::int32_t head;
      std::int32_t next = -1;
      if (!tree.find(word, head)) {
        tree.insert(word, n);
      } else {
        // Splices the new node in behind the head: it takes over the head's old next, and the head
        // then points to it.
        next = manager.readWord(head);
        manager.writeWord(head, n);
      }
      manager.writeWord(n, next);
      manager.writeWord(n + 4, record);
    }
  }
  return readFileBytes(file);
}

// Zipf-like words, mixed case, some longer than 16 characters.
std::vector<std::pair<std::string, std::int32_t>> randomOccurrences(int words, int count,
                                                                    unsigned seed) {
  // A fixed seed makes the vocabulary and the occurrences the same on every run.
  std::mt19937 random(seed);
  std::vector<std::string> vocabulary;
  for (int i = 0; i < words; ++i) {
    std::string w;
    const int length = 1 + static_cast<int>(random() % 20);
    for (int j = 0; j < length; ++j)
      w += static_cast<char>((random() % 2 ? 'a' : 'A') + random() % 26);
    vocabulary.push_back(w);
  }
  std::vector<std::pair<std::string, std::int32_t>> input;
  for (int i = 0; i < count; ++i) {
    const double u = std::uniform_real_distribution<double>(0, 1)(random);
    // words^u lies in [1, words), so rank falls in 0..words-1, with low ranks far more likely.
    // Example: u = 0.5 gives 3000^0.5 ≈ 54.77, so rank 53.
    const auto rank = static_cast<std::size_t>(std::pow(static_cast<double>(words), u)) - 1;
    // i/7+1 gives seven consecutive occurrences the same record, which produces the repeats that
    // reading must drop.
    input.emplace_back(vocabulary[std::min<std::size_t>(rank, vocabulary.size() - 1)], i / 7 + 1);
  }
  return input;
}

// A page cache of four pages makes the file evict and reload pages all the time.
TEST_F(IndexFileTest, ManyWordsMatchTheReferenceBuildAndAModel) {
  const auto input = randomOccurrences(3000, 40000, 7);
  const std::string file = path("MANY.NDX");
  std::map<std::string, std::vector<std::int32_t>> model;  // folded 16-char key -> chain
  {
    IndexFile index(file, IndexMode::Build, 4);
    for (const auto& [word, record] : input) {
      index.addOccurrence(word, record);
      unsigned char key[16];
      WordMap::fold(word, key);
      // Keyed by the folded 16-byte key, so words that compare equal share one model chain, just
      // as they share one index chain.
      auto& chain = model[std::string(reinterpret_cast<char*>(key), 16)];
      if (chain.empty()) {
        chain.push_back(record);
      } else {
        // The first record stays at the front and each later one goes right behind it, mirroring
        // the chain splice.
        chain.insert(chain.begin() + 1, record);
      }
    }
    index.close();
  }
  // Byte-for-byte equality shows that IndexFile's extra bookkeeping changes neither the allocation
  // order nor the tree's shape.
  EXPECT_EQ(readFileBytes(file), referenceBuild(path("REFERENCE.NDX"), input));
  const IndexCheck check = checkIndex(file);
  EXPECT_EQ(check.words, static_cast<std::int64_t>(model.size()));
  EXPECT_EQ(check.occurrences, 40000);
  // Thousands of words in nodes of at most 20 keys need at least three levels.
  EXPECT_GE(check.depth, 3);

  IndexFile search(file, IndexMode::Search, 4);
  for (const auto& [word, record] : input) {
    unsigned char key[16];
    WordMap::fold(word, key);
    auto& chain = model[std::string(reinterpret_cast<char*>(key), 16)];
    // The chain is cleared after comparison, so each folded key is checked only once.
    if (chain.empty())
      continue;  // this word's chain was compared already
    std::vector<std::int32_t> expected;
    std::set<std::int32_t> seen;
    for (std::int32_t r : chain) {
      // Keeps each record the first time it appears, matching the order readOccurrences reports.
      if (seen.insert(r).second)
        expected.push_back(r);
    }
    ASSERT_EQ(occurrences(search, word), expected) << word;
    chain.clear();
  }
}

TEST_F(IndexFileTest, BuildingOnAnExistingIndexExtendsItsChains) {
  const std::string file = path("MORE.NDX");
  {
    // No close() here: the destructor must leave a complete file on its own.
    IndexFile index(file, IndexMode::Build);
    index.addOccurrence("alpha", 1);
    index.addOccurrence("beta", 1);
  }
  {
    IndexFile index(file, IndexMode::Build);
    index.addOccurrence("ALPHA", 2);
    index.addOccurrence("alpha", 3);
    index.addOccurrence("gamma", 3);
  }
  IndexFile search(file, IndexMode::Search);
  // Traced: chain 1; ALPHA adds 2 behind the head (1,2); alpha adds 3 behind the head (1,3,2).
  EXPECT_EQ(occurrences(search, "alpha"), (std::vector<std::int32_t>{1, 3, 2}));
  EXPECT_EQ(occurrences(search, "gamma"), (std::vector<std::int32_t>{3}));
  // Three distinct words were indexed: alpha, beta and gamma.
  EXPECT_EQ(wordAt(file, 282 + 12), 3);  // entries
}

// The word map stands for the tree's words only when it has seen every one:
// the summary of the index is taken from it.
TEST_F(IndexFileTest, TheWordMapIsCompleteOnlyForANewTreeWhoseWordsItAllHolds) {
  // Collects the 16-byte keys the map holds, so they can be compared as a set.
  auto keys = [](const WordMap& words) {
    std::set<std::string> keys;
    for (const WordMap::Entry& entry : words.entries())
      keys.emplace(reinterpret_cast<const char*>(entry.key), WordMap::kKeyLength);
    return keys;
  };
  auto folded = [](std::string_view word) {
    unsigned char key[WordMap::kKeyLength];
    WordMap::fold(word, key);
    return std::string(reinterpret_cast<const char*>(key), WordMap::kKeyLength);
  };
  const std::string file = path("MAP.NDX");
  {
    IndexFile index(file, IndexMode::Build);
    for (const char* word : {"Alpha", "ALPHA", "beta", "VeryLongWordABCDEFGH"})
      index.addOccurrence(word, 1);
    index.close();
    ASSERT_NE(index.completeWordMap(), nullptr);
    // Four words give three keys: Alpha and ALPHA fold together, and the long word is cut to 16
    // characters.
    EXPECT_EQ(keys(*index.completeWordMap()),
              (std::set<std::string>{folded("alpha"), folded("beta"), folded("verylongwordabcd")}));
  }
  {
    IndexFile index(file, IndexMode::Build);  // the tree already holds words
    index.addOccurrence("gamma", 2);
    EXPECT_EQ(index.completeWordMap(), nullptr);
  }
  for (const std::size_t count : {WordMap::kMaxWords - 1, WordMap::kMaxWords}) {
    const std::string full = path("FULL" + std::to_string(count) + ".NDX");
    IndexFile index(full, IndexMode::Build);
    // Adds count distinct words in count+1 occurrences. The repeat must not count as a further
    // word.
    for (std::size_t i = 0; i < count + 1; ++i)  // the last word once more
      index.addOccurrence("w" + std::to_string(std::min(i, count - 1)), 1);
    // With kMaxWords-1 words the map stays complete; reaching kMaxWords makes completeWordMap
    // return null.
    EXPECT_EQ(index.completeWordMap() != nullptr, count < WordMap::kMaxWords) << count;
  }
  // Flushes the log that these builds filled; the text itself is not checked.
  consoleText();
}

// The access mode of the descriptor the process holds on path.
int openAccessMode(const std::string& path) {
  // Linux lists each open descriptor in /proc/self/fd as a symbolic link to the file it refers to.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    // The error_code overload does not throw. On failure it returns an empty path, which matches
    // no file.
    if (std::filesystem::read_symlink(entry.path(), error) == path) {
      return ::fcntl(std::stoi(entry.path().filename().string()), F_GETFL) & O_ACCMODE;
    }
  }
  return -1;
}

TEST_F(IndexFileTest, SearchOpensReadOnlyAndWritesNothing) {
  const std::string file = path("READ.NDX");
  {
    IndexFile index(file, IndexMode::Build);
    index.addOccurrence("alpha", 1);
    index.addOccurrence("alpha", 2);
  }
  const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  // Sets both times to a fixed past value, so any write during the search would show as a changed
  // modification time.
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
  const std::string before = readFileBytes(file);
  {
    IndexFile search(file, IndexMode::Search);
    // Checked while the search is open, because the descriptor exists only then.
    EXPECT_EQ(openAccessMode(file), O_RDONLY);
    EXPECT_EQ(occurrences(search, "alpha"), (std::vector<std::int32_t>{1, 2}));
    search.close();
  }
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(readFileBytes(file), before);
}

TEST_F(IndexFileTest, OpeningFailuresNameThePathAndDestroyNothing) {
  leaveUnchecked(path("EMPTY.NDX"));
  const std::string missingDirectory = path("NODIR/X.$$$");
  expectThrowWithMessage<FileError>([&] { IndexFile index(missingDirectory, IndexMode::Build); },
                                    missingDirectory + " cannot be created.");
  // Something exists under the path but cannot be opened for update.
  const std::string occupied = path("BUSY.$$$");
  // A non-empty directory can be neither opened as a file nor removed as one, so the checks below
  // show the build gave up without deleting anything.
  std::filesystem::create_directory(occupied);
  std::filesystem::create_directory(occupied + "/inside");
  expectThrowWithMessage<FileError>([&] { IndexFile index(occupied, IndexMode::Build); },
                                    occupied + " cannot be opened.");
  EXPECT_TRUE(std::filesystem::exists(occupied + "/inside"));
  expectThrowWithMessage<FileError>(
      [&] { IndexFile index(path("MISSING.NDX"), IndexMode::Search); }, "[READERR] Read error");
  // A failed search leaves nothing behind, not even an empty file.
  EXPECT_FALSE(fileExists(path("MISSING.NDX")));
  // An empty file is no index: the search reports it and leaves it empty.
  writeFileBytes(path("EMPTY.NDX"), "");
  expectThrowWithMessage<FileError>([&] { IndexFile index(path("EMPTY.NDX"), IndexMode::Search); },
                                    "[READERR] Read error");
  EXPECT_EQ(readFileBytes(path("EMPTY.NDX")), "");
}

TEST_F(IndexFileTest, DosPathsAreResolved) {
  std::filesystem::create_directories(path("indexes/7"));
  {
    // The folder exists in lower case. The backslash path is matched to it regardless of case, and
    // the file name is created as written.
    IndexFile index(path("INDEXES\\7\\LISTING7.NDX"), IndexMode::Build);
    index.addOccurrence("word", 1);
  }
  EXPECT_TRUE(fileExists(path("indexes/7/LISTING7.NDX")));
  // A different case of every part still finds the same file.
  IndexFile search(path("Indexes\\7\\listing7.ndx"), IndexMode::Search);
  EXPECT_EQ(occurrences(search, "word"), (std::vector<std::int32_t>{1}));
}

// openForSearch: nothing for a path under which no regular file exists, the
// index for one that does, found by the DOS rules; the same when the folder
// is held open (only "indexes/7" is: "INDEXES/7" is not there as written).
TEST_F(IndexFileTest, OpenForSearchSkipsWhatIsNoIndexFile) {
  // Sets up things under .NDX names that are not regular files: a folder, a FIFO, a link to
  // itself, and links to two devices.
  std::filesystem::create_directories(path("indexes/7/DIR.NDX"));
  ::mkfifo(path("indexes/7/FIFO.NDX").c_str(), 0644);
  ::symlink("LOOP.NDX", path("indexes/7/LOOP.NDX").c_str());
  ::symlink("/dev/null", path("indexes/7/NULL.NDX").c_str());
  ::symlink("/dev/zero", path("indexes/7/ZERO.NDX").c_str());
  {
    IndexFile index(path("indexes/7/lower.ndx"), IndexMode::Build);
    index.addOccurrence("word", 3);
  }
  const TestCase<std::string, bool> cases[] = {
      {"INDEXES\\7\\LOWER.NDX", true},  // resolved without regard to case
      {"indexes/7/lower.ndx", true},    // found as written
      {"INDEXES\\7\\MISSING.NDX", false}, {"INDEXES\\8\\LOWER.NDX", false},  // no such folder
      {"INDEXES\\7\\DIR.NDX", false},                                        // a folder is no index
      {"INDEXES\\7\\FIFO.NDX", false},  // neither is a FIFO, and opening it does not wait
      {"INDEXES\\7\\NULL.NDX", false},  // nor a device, empty or endless
      {"INDEXES\\7\\ZERO.NDX", false},
  };
  const OpenFolders folders({path("indexes/7"), path("INDEXES/7")});
  // Each case runs twice: once with no held folders and once with the held set.
  for (const OpenFolders* held : {static_cast<const OpenFolders*>(nullptr), &folders}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.input + (held ? " (folder held)" : ""));
      std::unique_ptr<IndexFile> index;
      // A path that is no index must give null, not an exception.
      ASSERT_NO_THROW(index = IndexFile::openForSearch(path(c.input), held));
      ASSERT_EQ(index != nullptr, c.result);
      if (index) {
        EXPECT_EQ(occurrences(*index, "WORD"), (std::vector<std::int32_t>{3}));
      }
    }
  }
}

// Only a missing index is no index: where one may be but cannot be opened,
// the search must not go on as if there were none.
TEST_F(IndexFileTest, OpenForSearchReportsAnIndexThatCannotBeOpened) {
  std::filesystem::create_directories(path("indexes/7"));
  ::symlink("LOOP.NDX", path("indexes/7/LOOP.NDX").c_str());
  {
    IndexFile index(path("indexes/7/LOWER.NDX"), IndexMode::Build);
    index.addOccurrence("word", 3);
  }
  const OpenFolders folders({path("indexes/7")});
  // Each of these paths may name an index that cannot be opened, so each must raise the read error
  // instead of returning null.
  for (const char* name : {"INDEXES\\7\\LOWER.NDX\\X",  // a file where a folder should be
                           "INDEXES\\7\\LOOP.NDX",      // a link to itself
                           "indexes/7/LOOP.NDX"}) {     // the same from the folder held
    SCOPED_TRACE(name);
    try {
      IndexFile::openForSearch(path(name), &folders);
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_STREQ(e.what(), "[READERR] Read error");
    }
  }
}

TEST(IndexPathTest, UsesTheEighthCharacter) {
  // The eighth character picks the folder: in "FILES0012" it is '1', and in "ABCDEFG3" it is '3'.
  EXPECT_EQ(indexPath("FILES0012"), "INDEXES\\1\\FILES0012.NDX");
  EXPECT_EQ(buildingIndexPath("ABCDEFG3"), "INDEXES\\3\\ABCDEFG3.$$$");
}

TEST(IndexPathTest, AcceptsOnlyPlainListingNames) {
  // Names shorter than eight characters fail, as do names holding backslashes, slashes with dots,
  // a colon, a tab, a zero byte or DEL.
  const TestCase<std::string, bool> cases[] = {
      {"QL000123", true},
      {"QLLONGERNAME9", true},
      {"QL00012", false},
      {"QL0\\..\\X1", false},
      {"QL/../../X", false},
      {"QL:00001A", false},
      {"QL000123\tGames", false},
      {std::string("QL00\0"
                   "0123",
                   9),
       false},
      {"QL00\x7F"
       "0123",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    EXPECT_EQ(isPlainListingName(c.input), c.result);
  }
}

TEST_F(IndexFileTest, SyncWorksOpenAndClosed) {
  const std::string file = path("SYNC.NDX");
  IndexFile index(file, IndexMode::Build);
  index.addOccurrence("word", 1);
  index.addOccurrence("word", 2);
  // sync must put the header and the chain on disk while the index stays open.
  EXPECT_TRUE(index.sync());
  EXPECT_EQ(wordAt(file, 282 + 12), 1);  // the header is on disk before close
  // 830 is the data offset of the second chain block, placed at 826 right after the one-word
  // layout.
  EXPECT_EQ(wordAt(file, 326), 830);     // and so is the chain head's next
  index.close();
  // sync on a closed index still reports success.
  EXPECT_TRUE(index.sync());
}

// A small index with a two-level tree: 21 words, 3 occurrences of "w00".
std::string buildSmallIndex(const std::string& file) {
  IndexFile index(file, IndexMode::Build);
  // Names w00..w20 come from cutting "100".."120". Twenty-one keys exceed a node's 20, so the root
  // splits into two levels.
  for (int i = 0; i < 21; ++i)
    index.addOccurrence("w" + std::to_string(100 + i).substr(1), i + 1);
  index.addOccurrence("w00", 30);
  index.addOccurrence("w00", 31);
  index.close();
  return readFileBytes(file);
}

TEST_F(IndexFileTest, DamagedIndexesEndWithAnError) {
  leaveUnchecked(path("BAD.NDX"));
  const std::string good = buildSmallIndex(path("GOOD.NDX"));
  const std::int32_t root = wordIn(good, 282);
  // The first occurrence in a new file gets the first chain block, whose data starts at 326, as in
  // oneWordImage.
  const std::int32_t head = 326;  // the chain head of "w00"
  struct Damage {
    const char* what;
    std::function<void(const std::string&)> apply;
    std::string message;
  };
  // Each entry damages one part of the file and gives the exact message that reading must end
  // with.
  const Damage damages[] = {
      {"root count 0", [&](auto& f) { patchWord(f, root, 0); },
       "[BADNODE] Bad node at " + std::to_string(root) + ": count 0 (should be 1 to 20)"},
      {"root count 21", [&](auto& f) { patchWord(f, root, 21); },
       "[BADNODE] Bad node at " + std::to_string(root) + ": count 21 (should be 1 to 20)"},
      {"child is the root", [&](auto& f) { patchWord(f, root + 4, root); },
       "[TREELOOP] Tree loops at node " + std::to_string(root)},
      {"root beyond the file", [&](auto& f) { patchWord(f, 282, 100000); }, "[READERR] Read error"},
      {"negative root", [&](auto& f) { patchWord(f, 282, -8); }, "[READERR] Read error"},
      {"chain loops", [&](auto& f) { patchWord(f, wordIn(good, head), head); },
       "[CHAINLOOP] The chain at " + std::to_string(head) + " loops"},
      {"chain leaves the file", [&](auto& f) { patchWord(f, head, 1 << 30); },
       "[READERR] Read error"},
      {"chain goes negative", [&](auto& f) { patchWord(f, head, -20); }, "[SEEKERR] Seek error"},
      {"truncated", [&](auto& f) { truncateFile(f, good.size() - 100); }, "[READERR] Read error"},
      {"truncated header", [](auto& f) { truncateFile(f, 8); }, "[READERR] Read error"},
      {"bad ring magic", [](auto& f) { patchUint16(f, 12, 0x1111); },
       "[MAGIC] Bad magic number: 4369 (should be 4661)"},
      {"bad ring count", [](auto& f) { patchWord(f, 12 + 258, 33); },
       "[FLIST] Bad free list node at 12: count 33"},
      {"bad order", [](auto& f) { patchWord(f, 282 + 20, 0); },
       "[BADTREE] Bad tree header: key length 16, order 0"},
      {"bad node size", [](auto& f) { patchWord(f, 8, 100); },
       "[FLIST] Free list size error: expected 266, got 100"},
  };
  // Each damage is applied to a fresh copy of the good file, so damages never add up.
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    const std::string file = path("BAD.NDX");
    writeFileBytes(file, good);
    d.apply(file);
    EXPECT_FALSE(checkIndex(file).ok());
    try {
      IndexFile search(file, IndexMode::Search);
      std::vector<std::int32_t> records;
      // Every word is read, so damage anywhere on a search path is reached.
      for (int i = 0; i < 21; ++i)
        search.readOccurrences("w" + std::to_string(100 + i).substr(1), records);
      ADD_FAILURE() << "no error";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), d.message);
    } catch (const InternalError& e) {
      EXPECT_EQ(std::string(e.what()), d.message);
    }
  }
}

// Random words of a small index overwritten with random values: opening,
// searching and extending it may fail only with the storage's own errors (run
// under the sanitizers; ZAR_DAMAGE_ROUNDS=20000 for a longer run).
TEST_F(IndexFileTest, RandomDamageEndsInStorageErrorsOnly) {
  const std::string good = buildSmallIndex(path("GOOD.NDX"));
  const int rounds =
      std::getenv("ZAR_DAMAGE_ROUNDS") ? std::atoi(std::getenv("ZAR_DAMAGE_ROUNDS")) : 300;
  std::mt19937 random(11);
  std::vector<std::int32_t> records;
  for (int round = 0; round < rounds; ++round) {
    std::string bytes = good;
    for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) {
      // Offsets stop 3 short of the end, so the four written bytes always fit inside the file.
      const std::size_t at = random() % (bytes.size() - 3);
      // The values sit near the limits the code checks: -1, a zero or one, 20 and 21 at a node's
      // key bounds, an offset inside the file, and an arbitrary word.
      const std::int32_t values[] = {-1,
                                     0,
                                     1,
                                     20,
                                     21,
                                     static_cast<std::int32_t>(random() % good.size()),
                                     static_cast<std::int32_t>(random())};
      putInt32(reinterpret_cast<unsigned char*>(bytes.data()) + at, values[random() % 7]);
    }
    const std::string file = path("DAMAGED.NDX");
    writeFileBytes(file, bytes);
    // Both modes are tried. Build also writes a new word, which walks the free ring and the tree
    // with damaged values.
    for (IndexMode mode : {IndexMode::Search, IndexMode::Build}) {
      try {
        IndexFile index(file, mode);
        for (int i = 0; i < 21; ++i) {
          index.readOccurrences("w" + std::to_string(100 + i).substr(1), records);
        }
        index.addOccurrence("new", 99);
        index.close();
      } catch (const FileError&) {
      } catch (const InternalError&) {
      }
    }
  }
}

}  // namespace
