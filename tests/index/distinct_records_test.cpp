// DistinctRecords: each record once per walk, and a set that follows another
// in the same thread starts empty, whatever the one before held.
#include "index/distinct_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DistinctRecordsTest, AcceptsEachRecordOnceUntilReset) {
  DistinctRecords seen;
  const std::vector<std::int32_t> records = {0, 63, 64, 16383, 16384, 1000000, -5, 1 << 24};
  for (std::int32_t record : records)
    EXPECT_TRUE(seen.add(record)) << record;
  for (std::int32_t record : records)
    EXPECT_FALSE(seen.add(record)) << record;
  seen.reset(records);
  for (std::int32_t record : records)
    EXPECT_TRUE(seen.add(record)) << record;
}

TEST(DistinctRecordsTest, ANewSetStartsEmptyAfterOneDroppedUnreset) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    DistinctRecords seen;
    // Records within the first bitmap, left set when the set goes.
    for (std::int32_t record : {1, 77, 16000})
      EXPECT_TRUE(seen.add(record));
    EXPECT_FALSE(seen.add(77));
  }
}

}  // namespace
