// picklist: numbered entries in a framed box; the user moves a highlight and
// chooses with Enter (the entry's number) or leaves with Escape (0).
//
//   ╔════════════╗    line i (0 <= i < rows) on row top + 1 + i, text from
//   ║ALPHA       ║▒▒  column left + 1; the highlighted line is at position
//   ║BRAVO       ║▒▒  pos, so the page starts at entry current - pos
//   ╚════════════╝▒▒
//
// Keys:    Up/Down    one entry (the page scrolls by one line at its edges)
//          PgUp/PgDn  rows entries, one step at a time
//          Home/End   first/last entry
//          letter or digit   the next entry, cyclically from the current one,
//                     whose text starts with it (case ignored)
// Colours: frame and lines in the list's colours (white on red at start); the
//          current entry yellow on light grey.
//
// The current entry persists between runs. The list owns its source. Every
// move is drawn as it happens.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kstbase/database.h"
#include "kstio/frame.h"
#include "kstio/screen.h"

// Where the entries' texts come from.
class PickSource {
 public:
  virtual ~PickSource() = default;
  virtual const std::string& entryText(std::int32_t number) = 0;
};

// One field of every record of an open table: entry n is the field's text
// (blanks trimmed) in record n. Texts are read when first needed and kept;
// reading one moves the table's current record. The table stays the caller's.
class RecordFieldSource : public PickSource {
 public:
  // field: bound to a field of `table` (copied; the table must stay open).
  RecordFieldSource(Database& table, const DataField& field);
  // The same for the field of that name.
  RecordFieldSource(Database& table, const std::string& fieldName);

  const std::string& entryText(std::int32_t number) override;
  // The table's record count when the source was made.
  std::int32_t count() const { return static_cast<std::int32_t>(texts_.size()); }

 private:
  Database& table_;  // not owned
  DataField field_;
  std::vector<std::string> texts_;
  std::vector<bool> loaded_;
  std::string none_;
};

class PickList {
 public:
  PickList(int left, int top, int width, int rows, std::unique_ptr<PickSource> source);
  virtual ~PickList();

  void setColours(int foreground, int background);
  // Shows the entries min..max and returns the one chosen, or 0 for Escape.
  // A start other than 0 becomes the current entry; 0 keeps the current one.
  // With no entries (max < min) it returns 0 at once, showing nothing.
  int run(std::int32_t min, std::int32_t max, std::int32_t start);

  std::int32_t current() const { return current_; }

 private:
  void paintPage(std::int32_t first);
  void writeLine(int position, std::int32_t entry);
  void highlight();
  void unhighlight();
  void stepDown();
  void stepUp();
  void home();
  // Letter search for `code`.
  void search(int code);
  // Leaves the run: the cells under the box back, the screen state restored.
  std::int32_t leave(std::int32_t result);

  std::unique_ptr<PickSource> source_;
  int left_, top_, width_, rows_;
  int foreground_ = 15, background_ = 4;
  std::string blankLine_;
  std::int32_t current_ = 1;
  Frame frame_;
  ScreenState saved_;
  // Of the run in progress.
  std::int32_t min_ = 1, max_ = 0;
  int pos_ = 0;
};
