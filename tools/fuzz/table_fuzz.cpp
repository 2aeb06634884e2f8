// table_fuzz: arbitrary bytes as a dBASE table of the host.
//
// Each input is written to HOST\DIRFILES\1\QL000001.DBF and then:
//   1. opened through the table layer, every field of every record read the
//      ways the system reads fields (text with each trim mode, character
//      access, number), and the table closed;
//   2. indexed as the listing QL000001, the way /A: indexes a listing;
//      whenever that completes, the new index must pass the index check.
// Only the table layer's SystemError and the index storage's errors may come
// out, never a crash, a hang or unbounded memory. The table engine itself
// (shapelib) is not instrumented; the layer must refuse whatever would make
// it read or allocate beyond the file.
#include <shapefil.h>

#include <cstdint>
#include <string>

#include "index/index_check.h"
#include "index/storage_error.h"
#include "indexer/host_paths.h"
#include "indexer/listing_indexer.h"
#include "kstbase/database.h"
#include "kstbase/database_handle.h"
#include "kstbase/engine_context.h"
#include "kstbase/system_error.h"
#include "tools/fuzz/fuzz_scratch.h"

namespace {

constexpr std::int32_t kMaxRecords = 2000;

void readEveryField(const std::string& fileName) {
  Database table(fileName, engineContext());
  try {
    table.open();
  } catch (const SystemError&) {
    return;
  }
  const int fields = DBFGetFieldCount(table.handle()->dbf);
  std::size_t sum = 0;
  for (std::int32_t n = 0; !table.eof() && n < kMaxRecords; ++n, table.skip()) {
    for (int f = 0; f < fields; ++f) {
      char name[XBASE_FLDNAME_LEN_READ + 1] = {};
      DBFGetFieldInfo(table.handle()->dbf, f, name, nullptr, nullptr);
      DataField* field;
      try {
        field = &table.field(name);
      } catch (const SystemError&) {
        continue;  // a name the lookup cannot match (blanks, control bytes)
      }
      for (int trim = DataField::kNone; trim <= DataField::kBoth; ++trim)
        sum += field->text(trim).size();
      for (int i = 0; i < field->width(); ++i)
        sum += static_cast<unsigned char>((*field)[i]);
      sum += field->number() > 0 ? 1 : 0;
    }
  }
  table.close();
  if (sum == static_cast<std::size_t>(-1))
    fuzz::fail("unreachable");  // keeps the reads from being optimised away
}

void indexAsListing() {
  bool completed = false;
  try {
    ListingIndexer(HostPaths("HOST\\"), "QL000001").indexListing();
    completed = true;
  } catch (const SystemError&) {
  } catch (const FileError&) {
  } catch (const InternalError&) {
  }
  engineContext().closeAll();
  if (completed) {
    IndexCheck check = checkIndex("INDEXES/1/QL000001.NDX");
    if (!check.ok())
      fuzz::fail("the indexer built a damaged index: " + check.problem);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterScratchDirectory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::writeFile("HOST/DIRFILES/1/QL000001.DBF", data, size);
  readEveryField("HOST\\DIRFILES\\1\\QL000001.DBF");
  engineContext().closeAll();
  indexAsListing();
  return 0;
}
