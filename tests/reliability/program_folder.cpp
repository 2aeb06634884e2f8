/*
 * Builds a throwaway copy of the program's folder and runs the program in it. The constructor lays
 * out the host tree and, unless this is a first run, the program's own folders and control table,
 * then links the built program in. File helpers resolve paths against root(), and listing() and
 * area() write DBF tables where the program looks for them. start() records the stem of each run's
 * output files under its process id and wait() takes that stem back under the same mutex, so runs
 * can be started and collected from several threads at once.
 */
#include "tests/reliability/program_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>

#include "index/index_path.h"
#include "kstbase/dos_path.h"
#include "shell/layout/program_folder.h"
#include "tests/support/dbf_builder.h"

ProgramFolder::ProgramFolder(bool firstRun) {
  // mkdir results are not checked, so a folder that already exists is simply left as it is.
  for (const char* folder : {"HOST", "HOST/AREAS", "HOST/DIRFILES"})
    ::mkdir(path(folder).c_str(), 0777);
  // One folder per last digit, matching the character listing() picks from a listing name.
  for (char d = '0'; d <= '9'; ++d)
    ::mkdir(path(std::string("HOST/DIRFILES/") + d).c_str(), 0777);
  if (!firstRun) {
    for (const std::string& folder : programFolders())
      ::mkdir(path(literalDosPath(folder)).c_str(), 0777);
    writeControlTable(path(literalDosPath(control_table::kPath)), 1.0, "HOST\\");
  }
  // The link makes the temporary folder the program's own folder; if it cannot be made, the
  // exception names the folder.
  if (::symlink(ZAR_PROGRAM, path("zarsearch").c_str()) != 0)
    throw std::runtime_error("cannot link the program into " + root());
}

std::string ProgramFolder::read(const std::string& relative) const {
  return readFileBytes(path(relative));
}

void ProgramFolder::write(const std::string& relative, const std::string& bytes) const {
  writeFileBytes(path(relative), bytes);
}

bool ProgramFolder::exists(const std::string& relative) const {
  struct stat st;
  // lstat does not follow links, so a link counts as existing even when its target is missing.
  return ::lstat(path(relative).c_str(), &st) == 0;
}

void ProgramFolder::listing(const std::string& name,
                            const std::vector<std::vector<std::string>>& rows) const {
  // name[7] is the eighth character, so the name needs at least eight: "QL000002" lands in
  // HOST/DIRFILES/2/QL000002.DBF.
  writeListing(path("HOST/DIRFILES/" + std::string(1, name[7]) + "/" + name + ".DBF"), rows);
}

void ProgramFolder::area(const std::string& area, const std::vector<std::string>& dirFiles) const {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& d : dirFiles)
    rows.push_back({d});
  writeTable(path("HOST/AREAS/" + area + ".DBF"), {{"DIRFILE", 'C', 16}}, rows);
}

std::string ProgramFolder::ndx(const std::string& name) {
  return literalDosPath(indexPath(name));
}

std::string ProgramFolder::building(const std::string& name) {
  return literalDosPath(buildingIndexPath(name));
}

pid_t ProgramFolder::start(const std::vector<std::string>& args, const Environment& environment) {
  // Static, so the numbers go on across all folders; atomic because runs are started from several
  // threads.
  static std::atomic<int> serial{0};
  const std::string stem = capture_.path(std::to_string(serial++));
  pid_t pid = startProgram(path("zarsearch"), args, root(), stem, environment);
  std::lock_guard<std::mutex> guard(capturesMutex_);
  captures_[pid] = stem;
  return pid;
}

ProgramRun ProgramFolder::wait(pid_t pid) {
  std::string stem;
  {
    std::lock_guard<std::mutex> guard(capturesMutex_);
    // A pid that start() did not record gets an empty stem here.
    stem = captures_[pid];
    captures_.erase(pid);
  }
  return waitProgram(pid, stem);
}

ProgramRun ProgramFolder::run(const std::vector<std::string>& args,
                              const Environment& environment) {
  return wait(start(args, environment));
}

ProgramRun ProgramFolder::runCommand(const std::string& program,
                                     const std::vector<std::string>& args) {
  // A counter of its own and the "command-" prefix keep these stems apart from the plain numbers
  // start() uses.
  static std::atomic<int> serial{0};
  const std::string stem = capture_.path("command-" + std::to_string(serial++));
  return waitProgram(startProgram(program, args, root(), stem), stem);
}

std::vector<std::vector<std::string>> generatedListing(int records, unsigned seed) {
  static const char* const kSyllables[] = {"ka",  "lo",  "mi",  "zu", "ter", "ran", "bo",  "qui",
                                           "dex", "nor", "vel", "sa", "pix", "om",  "tre", "gu"};
  std::uint32_t state = seed * 2654435761u + 1;
  // Linear congruential step; dropping the low 8 bits before taking the remainder gives a value
  // below n.
  auto next = [&](std::uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  auto word = [&] {
    std::string w;
    // Two to four syllables, each one of the 16.
    for (std::uint32_t i = 0, n = 2 + next(3); i < n; ++i)
      w += kSyllables[next(16)];
    return w;
  };
  auto description = [&] {
    std::string d;
    for (std::uint32_t i = 0, n = 3 + next(4); i < n; ++i)
      d += (i > 0 ? " " : "") + word();
    // Three to six words, cut to at most 45 characters.
    return d.substr(0, 45);
  };
  std::vector<std::vector<std::string>> rows;
  while (static_cast<int>(rows.size()) < records) {
    // One draw in 20 gives a heading row ("00"), one a "-1" entry, and the other 18 an "01" entry.
    const std::uint32_t kind = next(20);
    if (kind == 0) {
      rows.push_back({"00", "", "--- " + word() + " ---"});
    } else {
      // At most eight letters, upper-cased by subtracting 32 from each lower-case one, plus
      // ".ZIP".
      std::string name = word().substr(0, 8) + ".ZIP";
      for (char& c : name)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
      rows.push_back({kind == 1 ? "-1" : "01", name, description()});
      // Half the entries get a " 2" continuation row, but only while there is still room, so the
      // listing ends with exactly `records` rows.
      if (next(2) == 0 && static_cast<int>(rows.size()) < records)
        rows.push_back({" 2", "", description()});
    }
  }
  return rows;
}
