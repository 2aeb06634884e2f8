/*
 * Sets up and tears down the indexer fixture. SetUp saves the current directory, moves into the
 * temporary directory, and creates the index folders and the HOST tree there. It then points
 * console output and the keyboard at the fixture's collectors, and TearDown undoes these steps in
 * reverse. The helpers write listing and area tables into the host tree and read back what the
 * indexer produced, while referenceIndex builds an expected index straight through IndexFile so
 * tests can compare it byte for byte.
 */
#include "tests/indexer/indexer_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include "index/index_file.h"
#include "indexer/host_paths.h"
#include "kstbase/database.h"
#include "kstbase/engine_context.h"
#include "kstio/keyboard.h"
#include "tests/support/dbf_builder.h"

void IndexerTest::SetUp() {
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  savedDirectory_ = cwd;
  // Index and host paths are relative, so they resolve inside the temporary directory from here
  // on; TearDown returns to the saved directory.
  ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
  // The result of mkdir is not checked, so a folder that already exists is left as it is.
  for (const std::string& folder : indexFolders())
    ::mkdir(literalDosPath(folder).c_str(), 0777);
  for (const char* folder : {"HOST", "HOST/AREAS", "HOST/DIRFILES"})
    ::mkdir(folder, 0777);
  // One folder per digit, because listing() files each table under the folder named by its eighth
  // character.
  for (char d = '0'; d <= '9'; ++d)
    ::mkdir((std::string("HOST/DIRFILES/") + d).c_str(), 0777);
  // false leaves the stream unpaced, so text is held until console() flushes it.
  consoleLog().setSink(&out_, false);
  setKeyboard(&keys_);
}

void IndexerTest::TearDown() {
  // The keyboard and sink are detached first because they point at members of this fixture, which
  // are destroyed after TearDown.
  setKeyboard(nullptr);
  consoleLog().setSink(nullptr, false);
  // Closes what the engine context holds before leaving the temporary directory.
  engineContext().closeAll();
  ASSERT_EQ(::chdir(savedDirectory_.c_str()), 0);
}

void IndexerTest::listing(const std::string& name,
                          const std::vector<std::vector<std::string>>& rows) {
  // The eighth character picks the digit folder, so "QL000001" goes to
  // HOST/DIRFILES/1/QL000001.DBF; a name shorter than eight characters indexes out of range.
  writeListing("HOST/DIRFILES/" + std::string(1, name[7]) + "/" + name + ".DBF", rows);
}

void IndexerTest::area(const std::string& area, const std::vector<std::string>& dirFiles) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& d : dirFiles)
    rows.push_back({d});
  // Each listing name becomes one row of a single character column, DIRFILE, that is 16 wide.
  writeTable("HOST/AREAS/" + area + ".DBF", {{"DIRFILE", 'C', 16}}, rows);
}

std::string IndexerTest::console() {
  // The sink is not paced, so without this flush the latest lines could still be held back.
  consoleLog().flush();
  return out_.text();
}

std::vector<std::int32_t> IndexerTest::occurrences(const std::string& listingName,
                                                   const std::string& word) {
  // Opens the finished .NDX for searching, not the .$$$ that is being built.
  IndexFile index(indexPath(listingName), IndexMode::Search);
  std::vector<std::int32_t> records;
  index.readOccurrences(word, records);
  index.close();
  return records;
}

std::string referenceIndex(const std::string& path,
                           const std::vector<std::pair<std::string, std::int32_t>>& words) {
  {
    IndexFile index(path, IndexMode::Build);
    for (const auto& [word, record] : words)
      index.addOccurrence(word, record);
    index.close();
  }
  return readFileBytes(path);
}
