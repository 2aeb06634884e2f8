// search_bench: times zarsearch against SQLite FTS5 on the same requests.
//
//   search_bench --host DIR --zarsearch PATH [--requests N] [--repeat K]
//                [--seed S] [--work DIR]
//
// DIR is a program folder whose INDEXES tree the indexer built. The bench
// copies its index files into the work folder and writes their listing
// summary there (summary_store::rebuild, as ndxtool summary rebuild does),
// reads every index file (ndx_words.h), gives FTS5 exactly those keys (one
// contentless row per listing record, detail=none, columnsize=0), makes N
// requests (bench_requests.h) plus one whose word occurs in 100,000 records of
// one listing (a synthetic listing is indexed with IndexFile when the corpus
// has no such word), and answers each request as one process per request:
// zarsearch /S:R<n> and sqlite3 with one SQL statement. Both answers must
// agree byte for byte (the FTS rows are turned into a response file). Prints
// the median and 95th percentile of both, and their ratio.
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_requests.h"
#include "bench/ndx_words.h"
#include "index/index_file.h"
#include "kstbase/console_log.h"
#include "summary/summary_store.h"

extern char** environ;

namespace {

constexpr std::int32_t kBigCount = 100000;
const char* const kBigName = "QLBIGLS0";
const char* const kBigWord = "BIGWORD";

struct Options {
  std::string host;
  std::string zarsearch;
  std::string work;
  int requests = 120;
  int repeat = 3;
  int synthetic = 0;  // > 0: first build a synthetic host of that many listings
  unsigned seed = 20240601;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "search_bench: " << message << "\n";
  std::exit(2);
}

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--host")
      o.host = value;
    else if (flag == "--zarsearch")
      o.zarsearch = value;
    else if (flag == "--work")
      o.work = value;
    else if (flag == "--requests")
      o.requests = std::stoi(value);
    else if (flag == "--repeat")
      o.repeat = std::stoi(value);
    else if (flag == "--synthetic")
      o.synthetic = std::stoi(value);
    else if (flag == "--seed")
      o.seed = static_cast<unsigned>(std::stoul(value));
    else
      fail("unknown option " + flag);
  }
  if (o.host.empty() || o.zarsearch.empty()) {
    fail(
        "usage: search_bench --host DIR --zarsearch PATH [--requests N] [--repeat K] [--seed S] "
        "[--work DIR] [--synthetic LISTINGS]");
  }
  return o;
}

std::string absolute(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr)
    fail(path + ": not found");
  std::string out(real);
  std::free(real);
  return out;
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out)
    fail(path + ": cannot be written");
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The index files below host/INDEXES/<d>/, as (listing name, path), sorted.
std::vector<std::pair<std::string, std::string>> findIndexes(const std::string& host) {
  std::vector<std::pair<std::string, std::string>> found;
  for (char d = '0'; d <= '9'; ++d) {
    std::string folder = host + "/INDEXES/" + d;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
      continue;
    while (const dirent* e = ::readdir(dir)) {
      std::string name = e->d_name;
      if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".NDX") == 0) {
        found.emplace_back(name.substr(0, name.size() - 4), folder + "/" + name);
      }
    }
    ::closedir(dir);
  }
  std::sort(found.begin(), found.end());
  return found;
}

// A listing of kBigCount records that all hold kBigWord, some more words.
void buildBigListing(const std::string& path) {
  IndexFile index(path, IndexMode::Build);
  for (std::int32_t r = 1; r <= kBigCount; ++r) {
    index.addOccurrence(kBigWord, r);
    if (r % 2 == 0)
      index.addOccurrence("HALF", r);
    if (r % 10 == 0)
      index.addOccurrence("TENTH", r);
  }
  index.close();
}

// A word of letters and digits only (safe in a request line).
bool plainWord(const std::string& key) {
  return key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789") == std::string::npos &&
         key != "AND" && key != "NOT";
}

// A host folder of `listings` listings of 2,000 records, six words each, the
// words drawn with a Zipf-like frequency from 20,000 (for trying the bench
// without the real corpus).
void makeSyntheticHost(const std::string& host, int listings, unsigned seed) {
  ::mkdir(host.c_str(), 0777);
  ::mkdir((host + "/INDEXES").c_str(), 0777);
  for (char d = '0'; d <= '9'; ++d)
    ::mkdir((host + "/INDEXES/" + d).c_str(), 0777);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int l = 0; l < listings; ++l) {
    char name[16];
    std::snprintf(name, sizeof name, "QL%06d", 100 + l);
    IndexFile index(host + "/INDEXES/" + name[7] + "/" + name + ".NDX", IndexMode::Build);
    for (std::int32_t r = 1; r <= 2000; ++r) {
      for (int w = 0; w < 6; ++w) {
        int rank = static_cast<int>(std::exp(unit(random) * std::log(20000.0)));
        std::string word = std::to_string(rank);
        word.insert(0, 1, 'W');
        index.addOccurrence(word, r);
      }
    }
    index.close();
  }
}

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Runs argv with stdin and stdout redirected; returns the wall time in seconds.
double run(const std::vector<std::string>& args, const std::string& in, const std::string& out) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const std::string& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    fail(args[0] + ": cannot be started");
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  auto elapsed = std::chrono::steady_clock::now() - start;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail(args[0] + " " + args.back() + " failed (status " + std::to_string(status) + ")");
  }
  return seconds(elapsed);
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  std::size_t i = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[i];
}

double median(std::vector<double> values) {
  return percentile(std::move(values), 0.5);
}

void prepareWorkFolder(const Options& o,
                       const std::vector<std::pair<std::string, std::string>>& indexes) {
  ::mkdir(o.work.c_str(), 0777);
  ::mkdir((o.work + "/INDEXES").c_str(), 0777);
  for (char d = '0'; d <= '9'; ++d)
    ::mkdir((o.work + "/INDEXES/" + d).c_str(), 0777);
  // Copies, not links: the corpus may be re-indexed while the bench runs.
  for (const auto& [name, path] : indexes) {
    std::string copy = o.work + "/INDEXES/" + name[7] + "/" + name + ".NDX";
    std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  }
  std::string program = o.work + "/zarsearch";
  ::unlink(program.c_str());
  if (::symlink(absolute(o.zarsearch).c_str(), program.c_str()) != 0)
    fail("cannot link zarsearch");
}

// One contentless FTS5 row per (listing, record), its words as hex tokens.
double buildFts(const std::vector<BenchListing>& corpus, std::size_t& rows) {
  std::ofstream tsv("fts.tsv", std::ios::binary | std::ios::trunc);
  rows = 0;
  for (std::size_t l = 0; l < corpus.size(); ++l) {
    std::map<std::int32_t, std::string> docs;
    for (const IndexWord& w : corpus[l].words) {
      std::string token = hexToken(w.key);
      for (std::int32_t r : w.records)
        (docs[r] += token) += ' ';
    }
    for (const auto& [record, text] : docs) {
      tsv << rowId(static_cast<int>(l), record) << '\t' << text << '\n';
    }
    rows += docs.size();
  }
  tsv.close();
  ::unlink("fts.db");
  writeFile("fts_build.sql",
            "PRAGMA journal_mode=OFF;\nPRAGMA synchronous=OFF;\n"
            "CREATE VIRTUAL TABLE t USING fts5(w, content='', detail=none, columnsize=0, "
            "tokenize='ascii');\n"
            "CREATE TEMP TABLE s(id INTEGER, w TEXT);\n.mode tabs\n.import fts.tsv s\n"
            "BEGIN;\nINSERT INTO t(rowid, w) SELECT id, w FROM s;\nCOMMIT;\n");
  return run({"sqlite3", "fts.db"}, "fts_build.sql", "fts_build.out");
}

}  // namespace

// Swallows the word notes that building an index writes.
class NullSink : public ConsoleSink {
 public:
  void write(std::string_view) override {}
};

int main(int argc, char** argv) {
  Options o = parseOptions(argc, argv);
  NullSink quiet;
  consoleLog().setSink(&quiet, false);
  if (o.synthetic > 0)
    makeSyntheticHost(o.host, o.synthetic, o.seed);
  o.host = absolute(o.host);
  o.zarsearch = absolute(o.zarsearch);
  if (o.work.empty()) {
    char pattern[] = "/tmp/search_bench.XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
      fail("no work folder");
    o.work = pattern;
  }
  auto indexes = findIndexes(o.host);
  if (indexes.empty())
    fail(o.host + "/INDEXES holds no index file");
  prepareWorkFolder(o, indexes);
  if (::chdir(o.work.c_str()) != 0)
    fail("cannot enter " + o.work);

  // The corpus, as the index files hold it.
  std::vector<BenchListing> corpus;
  std::vector<int> ordinary;
  std::size_t occurrences = 0;
  int big = -1;
  for (const auto& [name, path] : indexes) {
    corpus.push_back({name, readIndexWords(path)});
    ordinary.push_back(static_cast<int>(corpus.size()) - 1);
  }
  std::string bigWord;
  for (std::size_t l = 0; l < corpus.size(); ++l) {
    for (const IndexWord& w : corpus[l].words) {
      occurrences += w.records.size();
      if (big < 0 && w.records.size() >= static_cast<std::size_t>(kBigCount) && plainWord(w.key)) {
        big = static_cast<int>(l);
        bigWord = w.key;
      }
    }
  }
  if (big < 0) {
    std::string path = std::string("INDEXES/") + kBigName[7] + "/" + kBigName + ".NDX";
    buildBigListing(path);
    corpus.push_back({kBigName, readIndexWords(path)});
    big = static_cast<int>(corpus.size()) - 1;
    bigWord = kBigWord;
  }
  std::printf("corpus: %zu listings, %zu (word, record) pairs; big listing %s, word %s\n",
              ordinary.size(), occurrences, corpus[big].name.c_str(), bigWord.c_str());
  // The copies' listing summary, as indexing leaves one beside the indexes it
  // builds (the copies have identities of their own, so the host's summary
  // would not describe them): what an operator does after copying indexes in.
  if (!summary_store::rebuild())
    fail("cannot write the listing summary of " + o.work);

  std::size_t rows = 0;
  double build = buildFts(corpus, rows);
  std::printf("FTS5 baseline: %zu rows, built in %.2f s (import included)\n", rows, build);

  std::mt19937 random(o.seed);
  std::vector<BenchRequest> requests = makeRequests(corpus, ordinary, o.requests, random);
  BenchRequest bigRequest;
  bigRequest.label = "big";
  bigRequest.groups.push_back({{bigWord}, {}});
  bigRequest.listings.push_back(big);
  requests.push_back(bigRequest);

  // Write every request, answer each once (warm-up, and the agreement check).
  std::size_t hits = 0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    std::string name = "R" + std::to_string(i);
    writeFile(name + ".ZQS", requestFile(requests[i], corpus));
    writeFile(name + ".sql", requestSql(requests[i]));
    run({"./zarsearch", "/S:" + name}, "/dev/null", "/dev/null");
    run({"sqlite3", "-readonly", "fts.db"}, name + ".sql", name + ".fts");
    std::string ours = readFile(name + ".RES");
    std::string theirs = responseFromRows(requests[i], corpus, readFile(name + ".fts"));
    if (ours != theirs)
      fail("request " + name + ": the answers differ (see " + o.work + ")");
    hits += static_cast<std::size_t>(std::count(ours.begin(), ours.end(), '\n'));
  }
  std::printf("%zu requests answered alike by both (%zu response lines)\n", requests.size(), hits);

  // Timed runs, interleaved: per request the median of `repeat` runs.
  std::vector<double> zar, fts, zarAll, ftsAll;
  double zarBig = 0, ftsBig = 0;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    std::string name = "R" + std::to_string(i);
    std::vector<double> a, b;
    for (int k = 0; k < o.repeat; ++k) {
      a.push_back(run({"./zarsearch", "/S:" + name}, "/dev/null", "/dev/null"));
      b.push_back(run({"sqlite3", "-readonly", "fts.db"}, name + ".sql", "/dev/null"));
    }
    if (requests[i].label == "big") {
      zarBig = median(a);
      ftsBig = median(b);
    } else {
      zar.push_back(median(a));
      fts.push_back(median(b));
      if (requests[i].label == "all") {
        zarAll.push_back(zar.back());
        ftsAll.push_back(fts.back());
      }
    }
  }
  double startCost = 0;
  {
    std::vector<double> a;
    for (int k = 0; k < 20; ++k)
      a.push_back(run({"/bin/true"}, "/dev/null", "/dev/null"));
    startCost = median(a);
  }
  std::printf("\n%-36s %12s %12s %8s\n", "per request, one process each", "zarsearch", "sqlite3",
              "ratio");
  auto row = [](const std::string& label, double ours, double theirs) {
    std::printf("%-36s %10.2f ms %10.2f ms %8.2f\n", label.c_str(), 1e3 * ours, 1e3 * theirs,
                theirs / ours);
  };
  row("median, mixed requests", median(zar), median(fts));
  row("p95, mixed requests", percentile(zar, 0.95), percentile(fts, 0.95));
  if (!zarAll.empty()) {
    row("median, requests naming all listings", median(zarAll), median(ftsAll));
  }
  row("word in 100,000 records of " + corpus[big].name, zarBig, ftsBig);
  std::printf(
      "(ratio = sqlite3 / zarsearch; starting /bin/true costs %.2f ms; %zu requests x %d runs; "
      "work folder %s)\n",
      1e3 * startCost, zar.size(), o.repeat, o.work.c_str());
  return 0;
}
