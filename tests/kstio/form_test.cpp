// Forms: moving between fields, validation keeping the user in a field, the
// exit keys of a run; table forms: bindings by field type, storing, errors.
#include "kstio/form.h"
#include "kstio/decimal_field.h"

#include "kstio/table_form.h"
#include "tests/kstio/widget_fixture.h"
#include "tests/support/dbf_builder.h"
#include "tests/support/temp_dir.h"

namespace {

// Short aliases keep the key rows of the tables below on one line each.
const int UP = key::kUp, DOWN = key::kDown, PGUP = key::kPgUp, PGDN = key::kPgDn,
          ENTER = key::kEnter, ESC = key::kEscape;

class FormTest : public WidgetTest {
 protected:
  // Each of the three fields edits values_[i] directly, with a width of 8, a label "Field<i>" at
  // column 5 and one row each: 10, 11 and 12.
  FormTest() {
    for (int i = 0; i < 3; ++i) {
      form_.addField(std::make_unique<TextField>(values_[i], 8), "Field" + std::to_string(i), 5,
                     10 + i);
    }
  }
  std::string values_[3] = {"one", "two", "three"};
  Form form_{4, 7};
};

TEST_F(FormTest, KeysMoveBetweenFields) {
  struct Row {
    std::vector<int> keys;
    int result;
    std::string values;  // the three values afterwards, joined by "|"
  };
  // Typing into a field replaces its old value, as "a|b|c" shows; PgDn and PgUp move one field,
  // like Down and Up; in the last row Escape ends the run, so the 'n' after it is never read.
  const Row rows[] = {
      {{ENTER, ENTER, ENTER}, ENTER, "one|two|three"},
      {{ESC}, ESC, "one|two|three"},
      {{'a', ENTER, 'b', ENTER, 'c', ENTER}, ENTER, "a|b|c"},
      {{UP, 'z', ESC}, ESC, "one|two|z"},                  // from the first to the last
      {{DOWN, DOWN, DOWN, 'q', ESC}, ESC, "q|two|three"},  // and from the last to the first
      {{PGDN, 'x', PGUP, 'y', ESC}, ESC, "y|x|three"},
      {{ENTER, ESC, 'n'}, ESC, "one|two|three"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.keys));
    // The fields write straight into values_, so each row needs the starting values put back
    // before its run.
    values_[0] = "one", values_[1] = "two", values_[2] = "three";
    script(row.keys);
    EXPECT_EQ(form_.run(), row.result);
    EXPECT_EQ(values_[0] + "|" + values_[1] + "|" + values_[2], row.values);
  }
}

// After a run, the move keys are gone from the exit list while Escape stays.
TEST_F(FormTest, TheMoveKeysAreExitKeysOnlyWhileTheFormRuns) {
  script({ESC});
  form_.run();
  for (int code : {UP, DOWN, PGUP, PGDN})
    EXPECT_FALSE(keys_->isExitKey(code)) << code;
  EXPECT_TRUE(keys_->isExitKey(ESC));
}

TEST_F(FormTest, ValidationKeepsTheUserInTheField) {
  int calls = 0;
  // The hook returns true to refuse the text, which keeps the cursor in the field.
  form_.field(0).editor().setHook([&calls](std::string& text, EntryField&) {
    ++calls;
    return text == "bad";
  });
  script(join(keysOf("bad"), {ENTER, DOWN}));
  // add appends to the script, so these keys follow "bad", Enter and Down.
  keys_->add(join(keysOf("ok"), {ENTER, 'x', ESC}));
  EXPECT_EQ(form_.run(), ESC);
  EXPECT_EQ(calls, 3);  // Enter and Down were refused, then Enter let go
  EXPECT_EQ(values_[0], "ok");
  EXPECT_EQ(values_[1], "x");
  script({ESC});
  form_.run();
  EXPECT_EQ(calls, 3);  // Escape does not validate
}

TEST_F(FormTest, EnterStartsTheNextFieldAtItsBeginning) {
  // The second field's value starts at column 5 + "Field1 ": 12.
  const TestCase<int, int> cases[] = {{DOWN, 15}, {ENTER, 12}};
  for (const auto& c : cases) {
    // End puts the second field's cursor at 12 + 3 = 15 and Up leaves that field; Down goes back
    // to column 15, while Enter starts over at column 12.
    script({DOWN, key::kEnd, UP, c.input});  // then Escape, asked for in the second field
    form_.run();
    // Row 11 is the second field's row.
    EXPECT_EQ(seenState().cursorRow, 11);
    EXPECT_EQ(seenState().cursorColumn, c.result) << c.input;
  }
}

TEST_F(FormTest, DrawsLabelsAndValueAreas) {
  screen_.setAttribute(0x3F);
  script({ESC});
  form_.run(&form_.field(2));
  EXPECT_EQ(text(5, 10, 16), "Field0 one      ");
  EXPECT_EQ(text(5, 12, 16), "Field2 three    ");
  EXPECT_EQ(attributeAt(5, 10), 0x3F);   // labels in the current colours
  // The value area runs from column 12, after "Field0 ", for the field's width of 8, so column 19
  // is its last cell and column 20 keeps the plain 0x07.
  EXPECT_EQ(attributeAt(12, 10), 0x74);  // values red on light grey, the full width
  EXPECT_EQ(attributeAt(19, 10), 0x74);
  EXPECT_EQ(attributeAt(20, 10), 0x07);
  EXPECT_EQ(seenState().cursorRow, 12);  // the run started in the given field
  // The run puts back the screen attribute it found.
  EXPECT_EQ(screen_.attribute(), 0x3F);
}

TEST_F(FormTest, AFormWithoutFieldsEndsAtOnce) {
  Form empty(4, 7);
  script({ENTER});
  // With no fields the run returns 0 and reads no key at all.
  EXPECT_EQ(empty.run(), 0);
  EXPECT_EQ(keys_->keysRead(), 0);
}

TEST_F(FormTest, WithOneFieldUpAndDownEditItAgain) {
  std::string path;
  Form single(4, 7);
  // The value starts after the label: 3 + 6 + 1 = column 10.
  single.addField(std::make_unique<TextField>(path, 45), " Path:", 3, 5);
  int calls = 0;
  // The hook always accepts and adds a trailing backslash; Up in a single field edits that field
  // again, so the hook runs once on Up and once on Enter.
  single.field(0).editor().setHook([&calls](std::string& text, EntryField&) {
    ++calls;
    if (!text.empty() && text.back() != '\\')
      text += '\\';
    return false;
  });
  script(join(keysOf("C:\\HOST"), {UP}));
  keys_->add({key::kRight, ENTER});
  EXPECT_EQ(single.run(), ENTER);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(path, "C:\\HOST\\");
  EXPECT_EQ(text(3, 5, 17), " Path: C:\\HOST\\  ");  // the hook's change shows on re-edit
}

class TableFormTest : public WidgetTest {
 protected:
  // The table has one record with a text, a whole-number, a two-decimal and a logical field, and
  // stays open for each test.
  TableFormTest() {
    writeTable(dir_.path("SET.DBF"),
               {{"NAME", 'C', 10}, {"COUNT", 'N', 5}, {"PRICE", 'N', 8, 2}, {"ACTIVE", 'L', 1}},
               {{"  Widget", "42", "3.50", "t"}});
    table_.open();
  }
  ~TableFormTest() override { table_.close(); }

  TempDir dir_;
  EngineContext engine_;
  // table_ is declared after dir_ and engine_ because its initialiser uses both, and members are
  // built in declaration order.
  Database table_{dir_.path("SET.DBF"), engine_};
};

TEST_F(TableFormTest, BindsEachFieldByItsType) {
  TableForm form(table_, 4, 7);
  EntryField& name = form.addFormField("NAME", "Name:", 1, 1).editor();
  // "count" finds COUNT, so the field name is matched regardless of case.
  EntryField& count = form.addFormField("count", "Count:", 1, 2).editor();
  EntryField& price = form.addFormField("PRICE", "Price:", 1, 3).editor();
  EntryField& active = form.addFormField("ACTIVE", "Active:", 1, 4).editor();
  EXPECT_NE(dynamic_cast<TextField*>(&name), nullptr);
  EXPECT_NE(dynamic_cast<IntegerField*>(&count), nullptr);
  EXPECT_NE(dynamic_cast<DecimalField*>(&price), nullptr);
  EXPECT_NE(dynamic_cast<LogicalField*>(&active), nullptr);
  EXPECT_EQ(name.maximumLength(), 10);
  EXPECT_EQ(count.maximumLength(), 5);
  EXPECT_EQ(active.maximumLength(), 1);

  script({ESC});
  form.run();
  // Loaded at once: text with leading blanks kept, numbers, T as true.
  EXPECT_EQ(text(7, 1, 10), "  Widget  ");
  EXPECT_EQ(text(8, 2, 5), "42   ");
  EXPECT_EQ(text(8, 3, 8), "3.50    ");
  EXPECT_EQ(text(9, 4, 1), "Y");
}

TEST_F(TableFormTest, StoreAllWritesTheEditedValues) {
  {
    TableForm form(table_, 4, 7);
    form.addFormField("NAME", "Name:", 1, 1);
    form.addFormField("COUNT", "Count:", 1, 2);
    form.addFormField("PRICE", "Price:", 1, 3);
    form.addFormField("ACTIVE", "Active:", 1, 4);
    script(join(keysOf("Gadget"), {ENTER}));
    keys_->add(join(keysOf("-7"), {ENTER}));
    keys_->add(join(keysOf("12.25"), {ENTER, 'n', ENTER}));
    EXPECT_EQ(form.run(), ENTER);
    EXPECT_EQ(table_.field("NAME").text(), "Widget");  // nothing stored yet
    // The edits reach the table only through storeAll.
    form.storeAll();
  }
  table_.close();
  table_.open();
  // Reopening reads the stored record: text is padded on the right to 10, and numbers are
  // right-aligned in their widths of 5 and 8.
  EXPECT_EQ(table_.field("NAME").text(DataField::kNone), "Gadget    ");
  EXPECT_EQ(table_.field("COUNT").text(DataField::kNone), "   -7");
  EXPECT_EQ(table_.field("PRICE").text(DataField::kNone), "   12.25");
  EXPECT_EQ(table_.field("ACTIVE").text(DataField::kNone), "N");
}

TEST_F(TableFormTest, RefusesAClosedTableAndAnUnknownField) {
  TableForm form(table_, 4, 7);
  try {
    form.addFormField("NOPE", "x", 1, 1);
    FAIL();
  } catch (const SystemError& error) {
    EXPECT_STREQ(error.what(), "NOPE: Invalid Field.");
  }
  table_.close();
  try {
    form.addFormField("NAME", "x", 1, 1);
    FAIL();
  } catch (const SystemError& error) {
    EXPECT_STREQ(error.what(), "Attempt to access invalid database.");
  }
  // Neither refused call added a field.
  EXPECT_EQ(form.fieldCount(), 0u);
}

}  // namespace
