/*
 * Prepares the process-wide state of a fuzz target. enterScratchDirectory rewrites libFuzzer's
 * arguments to absolute paths and creates and enters a temporary directory that is removed at
 * exit. It then builds the folder layout and silences console output and keyboard input. It does
 * its work once, because later calls return as soon as g_scratch is set. writeFile and fail are
 * the per-input helpers.
 */
#include "tools/fuzz/fuzz_scratch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

#include "index/index_path.h"
#include "kstbase/console_log.h"
#include "kstbase/dos_path.h"
#include "kstio/keyboard.h"

namespace fuzz {
namespace {

class NullSink : public ConsoleSink {
 public:
  void write(std::string_view) override {}
};

// No key is ever pressed: polls find nothing, a wait is the end of input.
class NoKeys : public Keyboard {
 public:
  // Waits answer Escape, so a prompt is dismissed instead of blocking a run that has no input.
  int getKey(bool poll) override { return poll ? 0 : key::kEscape; }
  bool atEnd() const override { return true; }
};

// /dev/shm when it is writable and has room (a container may give it only a
// few megabytes), else /tmp.
const char* scratchBase() {
  struct statvfs fs;
  // 256ull << 20 is 256 MiB; f_bavail times f_frsize is the space available to an unprivileged
  // process.
  const bool roomy = ::statvfs("/dev/shm", &fs) == 0 &&
                     static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize > (256ull << 20);
  return roomy && ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

std::string makeScratchDirectory() {
  const char* base = scratchBase();
  std::string pattern = std::string(base) + "/zarfuzz.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr)
    fail("cannot create a scratch directory below " + std::string(base));
  return pattern;
}

// Set once by enterScratchDirectory; while it is empty, removeScratch deletes nothing and a
// repeated call is not turned away.
std::string g_scratch;

void removeScratch() {
  std::error_code ignored;
  if (!g_scratch.empty())
    std::filesystem::remove_all(g_scratch, ignored);
}

// These outlive the call because the rewritten argv points into them. g_argv is filled only after
// g_arguments is complete, since growing that vector could move its strings.
std::vector<std::string> g_arguments;
std::vector<char*> g_argv;

bool isRelativePath(std::string_view path) {
  return !path.empty() && path.front() != '/';
}

// The command line with its paths made absolute against `start`: the corpus
// directories and files, and the values of the options that name files.
void makePathsAbsolute(int* argc, char*** argv, const std::string& start) {
  constexpr std::string_view kPathOptions[] = {
      "-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-merge_control_file="};
  bool artifactPrefix = false;
  for (int i = 0; i < *argc; ++i) {
    std::string argument = (*argv)[i];
    // Index 0 is the program itself; any later argument not starting with - is a corpus path. With
    // start /w, corpus becomes /w/corpus.
    if (i > 0 && argument.front() != '-' && isRelativePath(argument))
      argument = start + "/" + argument;
    for (std::string_view option : kPathOptions) {
      if (!argument.starts_with(option))
        continue;
      // A relative option value gets the start directory inserted after the = sign: with start /w,
      // -dict=words.txt becomes -dict=/w/words.txt.
      artifactPrefix = artifactPrefix || option == kPathOptions[0];
      if (isRelativePath(std::string_view(argument).substr(option.size())))
        argument.insert(option.size(), start + "/");
    }
    g_arguments.push_back(argument);
  }
  if (!artifactPrefix)
    g_arguments.push_back(std::string(kPathOptions[0]) + start + "/");
  for (std::string& argument : g_arguments)
    g_argv.push_back(argument.data());
  g_argv.push_back(nullptr);
  *argc = static_cast<int>(g_arguments.size());
  *argv = g_argv.data();
}

}  // namespace

void enterScratchDirectory(int* argc, char*** argv) {
  if (!g_scratch.empty())
    return;
  // current_path is read before chdir, so it is still the directory that the relative arguments
  // refer to.
  makePathsAbsolute(argc, argv, std::filesystem::current_path().string());
  g_scratch = makeScratchDirectory();
  // Registered once g_scratch holds the path, so a normal exit removes the directory; an abort
  // from fail skips atexit handlers and leaves it behind.
  std::atexit(removeScratch);
  if (::chdir(g_scratch.c_str()) != 0)
    fail("cannot enter " + g_scratch);
  for (const std::string& folder : indexFolders())
    ::mkdir(literalDosPath(folder).c_str(), 0777);
  for (const char* folder : {"HOST", "HOST/AREAS", "HOST/DIRFILES"})
    ::mkdir(folder, 0777);
  for (char d = '0'; d <= '9'; ++d)
    ::mkdir((std::string("HOST/DIRFILES/") + d).c_str(), 0777);
  // Static, so these objects outlive this function while they are installed as the sink and the
  // keyboard.
  static NullSink quiet;
  consoleLog().setSink(&quiet, false);
  static NoKeys noKeys;
  setKeyboard(&noKeys);
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  // O_TRUNC drops the previous input's bytes; O_CLOEXEC keeps the descriptor out of any child
  // process.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
    fail("cannot write " + path);
  // write may put out fewer bytes than asked for, so the loop carries on from done until all size
  // bytes are written; a result of 0 or an error aborts.
  for (std::size_t done = 0; done < size;) {
    ssize_t put = ::write(fd, data + done, size - done);
    if (put <= 0)
      fail("cannot write " + path);
    done += static_cast<std::size_t>(put);
  }
  ::close(fd);
}

// Messages carry a fuzz: prefix on standard error before abort ends the process.
void fail(const std::string& message) {
  std::fprintf(stderr, "fuzz: %s\n", message.c_str());
  std::abort();
}

}  // namespace fuzz
