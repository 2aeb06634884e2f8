// indexer_fixture: a program folder (INDEXES\0..9) with a host setup tree
// ("HOST\": AREAS, DIRFILES\0..9) in a temporary directory that is current
// while a test runs. Console output is collected; the keyboard is scripted
// (polls find nothing unless a test adds keys).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "index/index_path.h"
#include "indexer/host_paths.h"
#include "kstbase/console_log.h"
#include "kstbase/dos_path.h"
#include "tests/support/scripted_keyboard.h"
#include "tests/support/temp_dir.h"

class IndexerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A listing table HOST\DIRFILES\<name[7]>\<name>.DBF; rows: type, name, description.
  void listing(const std::string& name, const std::vector<std::vector<std::string>>& rows);
  // An area table HOST\AREAS\<area>.DBF naming the listings (DIRFILE C(16)).
  void area(const std::string& area, const std::vector<std::string>& dirFiles);

  // What was written to the console.
  std::string console();
  // The distinct records of a word in the finished index of a listing.
  std::vector<std::int32_t> occurrences(const std::string& listingName, const std::string& word);

  // Relative to the program folder (the temporary directory).
  static std::string ndx(const std::string& name) { return literalDosPath(indexPath(name)); }
  static std::string building(const std::string& name) {
    return literalDosPath(buildingIndexPath(name));
  }

  TempDir dir_;
  HostPaths host_{"HOST\\"};
  ScriptedKeyboard keys_;
  StringSink out_;

 private:
  std::string savedDirectory_;
};

// An index built directly through IndexFile, one (word, record) pair at a
// time: what the indexer must have written, byte for byte. Its word notes go
// to the console like the indexer's.
std::string referenceIndex(const std::string& path,
                           const std::vector<std::pair<std::string, std::int32_t>>& words);
