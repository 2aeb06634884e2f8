#include "shell/config_screen.h"

#include <gtest/gtest.h>

#include "kstio/entry_field.h"
#include "shell/setup_path_text.h"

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
      {"../host/", "../host/", false},  // a / is a separator too
      {"C:\\HOST/  ", "C:\\HOST/", false},
      {full44, full44 + "\\", false},
      {full45, full45, false},  // no room for the separator: stored as typed, the screen says so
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

TEST(SetupPathTextTest, StoredInUtf8AndAsciiUnchanged) {
  struct Row {
    std::string edited;  // screen characters (code page 437)
    std::string stored;  // the control table's bytes
  };
  const Row rows[] = {
      {"C:\\HOST\\", "C:\\HOST\\"},
      {"/srv/h\x82te/", "/srv/h\xC3\xA9te/"},  // é
      {"\x9A\xE1", "\xC3\x9C\xC3\x9F"},        // Ü ß
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stored);
    EXPECT_EQ(setupPathForTable(row.edited), row.stored);
    EXPECT_EQ(setupPathForEditing(row.stored), row.edited);
  }
  // Bytes that are not UTF-8 (written by another tool), or characters the
  // screen cannot show, stay as they are.
  for (std::string stored : {"/srv/h\x82te/", "/srv/\xC3", "/\xE2\x82\xAC/", "/\xC0\xAF"})
    EXPECT_EQ(setupPathForEditing(stored), stored);
}

}  // namespace
