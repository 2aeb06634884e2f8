#include "shell/config_screen.h"

#include <gtest/gtest.h>

#include "kstio/entry_field.h"

namespace {

TEST(ConfigScreenTest, NormalizeSetupPath) {
  struct Row {
    std::string typed;
    std::string result;
    bool keepInField;
  };
  const std::string full44(44, 'p');
  const std::string full45(45, 'p');
  const Row rows[] = {
      {"C:\\HOST", "C:\\HOST\\", false},
      {"C:\\HOST\\", "C:\\HOST\\", false},
      {"C:\\HOST   ", "C:\\HOST\\", false},
      {"  /srv/bbs", "  /srv/bbs\\", false},  // leading blanks stay
      {"", "", false},
      {"   ", "", false},
      {full44, full44 + "\\", false},
      {full45, full45, true},  // no room for the separator: the user stays in the field
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    std::string value = row.typed;
    std::string bound;
    TextField field(bound, 45);
    EXPECT_EQ(normalizeSetupPath(value, field), row.keepInField);
    EXPECT_EQ(value, row.result);
  }
}

}  // namespace
