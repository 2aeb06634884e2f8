/*
 * Shows numbered entries from a PickSource in a framed box and returns the one chosen. run()
 * places the current entry on the page, shows the frame, and saves the screen state. It then
 * reacts to keys through stepUp/stepDown, which either move the highlight or repaint the page.
 * leave() puts back the cells under the box and the saved state. RecordFieldSource supplies texts
 * from a table field, reading each record once on first request.
 */
#include "kstio/picklist.h"

#include "kstbase/check.h"
#include "kstbase/text.h"
#include "kstio/keyboard.h"

namespace {

constexpr int kHighlightForeground = 14;  // yellow
constexpr int kHighlightBackground = 7;   // on light grey

}  // namespace

RecordFieldSource::RecordFieldSource(Database& table, const DataField& field)
    : table_(table), field_(field) {
  std::int32_t count = table.recordCount();
  // A negative record count gives an empty source.
  texts_.resize(static_cast<std::size_t>(count > 0 ? count : 0));
  loaded_.resize(texts_.size(), false);
}

RecordFieldSource::RecordFieldSource(Database& table, const std::string& fieldName)
    : RecordFieldSource(table, table.field(fieldName)) {}

const std::string& RecordFieldSource::entryText(std::int32_t number) {
  if (number < 1 || number > count())
    return none_;
  std::size_t at = static_cast<std::size_t>(number - 1);
  if (!loaded_[at]) {
    table_.go(number);
    texts_[at] = field_.text(DataField::kBoth);
    loaded_[at] = true;
  }
  return texts_[at];
}

PickList::PickList(int left, int top, int width, int rows, std::unique_ptr<PickSource> source)
    : source_(std::move(source)),
      left_(left),
      top_(top),
      width_(width),
      rows_(rows),
      blankLine_(static_cast<std::size_t>(width > 0 ? width : 0), ' ') {
  frame_.setColours(foreground_, background_);
}

PickList::~PickList() = default;

void PickList::setColours(int foreground, int background) {
  foreground_ = foreground;
  background_ = background;
  frame_.setColours(foreground, background);
}

void PickList::writeLine(int position, std::int32_t entry) {
  screen().setCursor(left_ + 1, top_ + 1 + position);
  // A longer text would overwrite the frame and its shadow.
  std::string_view text = source_->entryText(entry);
  // Texts longer than width are cut there.
  screen().writeString(text.substr(0, static_cast<std::size_t>(std::max(0, width_))));
}

void PickList::paintPage(std::int32_t first) {
  for (int i = 0; i < rows_; ++i) {
    screen().setCursor(left_ + 1, top_ + 1 + i);
    screen().writeString(blankLine_);
    // Lines past max_ stay blank, so a last page that is not full shows no stale entries.
    if (first + i <= max_)
      writeLine(i, first + i);
  }
}

void PickList::highlight() {
  Screen& out = screen();
  out.setForeground(kHighlightForeground);
  out.setBackground(kHighlightBackground);
  writeLine(pos_, current_);
  out.setForeground(foreground_);
  out.setBackground(background_);
}

void PickList::unhighlight() {
  writeLine(pos_, current_);
}

void PickList::stepDown() {
  if (current_ >= max_)
    return;
  if (pos_ + 1 < rows_) {
    unhighlight();
    ++current_;
    ++pos_;
  } else {
    ++current_;
    // At the bottom line the page scrolls: current moves on, pos stays rows - 1, and the page is
    // repainted from current - pos.
    paintPage(current_ - pos_);
  }
  highlight();
}

void PickList::stepUp() {
  if (current_ <= min_)
    return;
  if (pos_ > 0) {
    unhighlight();
    --current_;
    --pos_;
  } else {
    --current_;
    // At the top line the page is repainted from the new current entry, which stays at position 0.
    paintPage(current_);
  }
  highlight();
}

void PickList::home() {
  current_ = min_;
  pos_ = 0;
  paintPage(min_);
  highlight();
}

void PickList::search(int code) {
  const char wanted = text::upper(static_cast<char>(code));
  const std::int32_t start = current_;
  for (;;) {
    // The current entry is checked first, so if it already starts with the character, the
    // highlight does not move. After max_ the walk restarts at min_ through home(). It stops when
    // it comes back to the starting entry, with each step drawn on the way.
    const std::string& entry = source_->entryText(current_);
    if (!entry.empty() && text::upper(entry[0]) == wanted)
      return;
    if (current_ == max_) {
      home();
    } else {
      stepDown();
    }
    if (current_ == start)
      return;
  }
}

std::int32_t PickList::leave(std::int32_t result) {
  frame_.restoreBackground();
  screen().restoreState(saved_);
  return result;
}

int PickList::run(std::int32_t min, std::int32_t max, std::int32_t start) {
  if (max < min)
    return 0;
  min_ = min;
  max_ = max;
  if (start != 0)
    current_ = start;
  const std::int32_t entry_num = current_;
  if (!(entry_num >= min && entry_num <= max)) {
    assertionFailed("entry_num >= min && entry_num <= max", __FILE__, __LINE__);
  }
  // Example: 10 rows with current 4 gives pos 3, so the page starts at entry 1. With current 50
  // and max 55, 50 + 10 > 55 gives pos 10 - 5 - 1 = 4: the page starts at entry 46 and ends at 55.
  if (rows_ >= current_) {
    pos_ = current_ - 1;
  } else if (current_ + rows_ > max_) {
    pos_ = rows_ - (max_ - current_) - 1;
  } else {
    pos_ = 0;
  }
  Screen& out = screen();
  KeyHint hint("Enter Select  Esc Back");
  frame_.setGeometry(left_, top_, left_ + width_ + 1, top_ + rows_ + 1);
  frame_.show();
  // The state is saved after the frame is shown; leave() restores it, which undoes the hidden
  // cursor and the colours set below.
  out.saveState(saved_);
  out.setCursorShape(cursor::kHidden);
  out.setForeground(foreground_);
  out.setBackground(background_);
  paintPage(current_ - pos_);
  highlight();
  for (;;) {
    const int code = waitKey();
    switch (code) {
      case key::kEnter:
        return leave(current_);
      case key::kEscape:
        return leave(0);
      case key::kUp:
        stepUp();
        break;
      case key::kDown:
        stepDown();
        break;
      case key::kPgUp:
        // Stepping one entry at a time stops at min_ or max_ and draws every scroll.
        for (int i = 0; i < rows_; ++i)
          stepUp();
        break;
      case key::kPgDn:
        for (int i = 0; i < rows_; ++i)
          stepDown();
        break;
      case key::kHome:
        home();
        break;
      case key::kEnd:
        while (current_ < max_)
          stepDown();
        break;
      default:
        // Only ASCII letters and digits start a search; scan-code keys and codes 128 and above are
        // ignored.
        if (code > 0 && code < 128 && text::isAsciiAlnum(static_cast<char>(code)))
          search(code);
    }
  }
}
