// Keyboards: the exit-key list, the scripted keyboard, the terminal's key
// sequences, and the poll keyboard when standard input is not a terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include "kstio/curses_keyboard.h"
#include "kstio/key_decoder.h"
#include "kstio/termios_keyboard.h"
#include "tests/support/scripted_keyboard.h"
#include "tests/support/test_case.h"

namespace {

TEST(KeyboardTest, ExitKeysAreFoundInOrderAndCallTheirHandler) {
  ScriptedKeyboard keyboard;
  std::string calls;
  EXPECT_TRUE(keyboard.isExitKey(key::kEscape));  // there from the start
  EXPECT_FALSE(keyboard.isExitKey(key::kUp));
  keyboard.addExitKey(key::kUp, [&] { calls += "a"; });
  keyboard.addExitKey(key::kUp, [&] { calls += "b"; });
  EXPECT_TRUE(keyboard.isExitKey(key::kUp));
  EXPECT_EQ(calls, "a");  // the first entry answers
  keyboard.removeExitKey(key::kUp);
  EXPECT_TRUE(keyboard.isExitKey(key::kUp));
  EXPECT_EQ(calls, "ab");
  keyboard.removeExitKey(key::kUp);
  EXPECT_FALSE(keyboard.isExitKey(key::kUp));
  keyboard.removeExitKey(key::kUp);  // nothing left to remove
  // A handler may change the list it was found in.
  keyboard.addExitKey(key::kDown, [&] { keyboard.removeExitKey(key::kDown); });
  EXPECT_TRUE(keyboard.isExitKey(key::kDown));
  EXPECT_FALSE(keyboard.isExitKey(key::kDown));
}

TEST(KeyboardTest, EditingFlagsStartOffAndOn) {
  ScriptedKeyboard keyboard;
  EXPECT_FALSE(keyboard.insertMode());
  EXPECT_TRUE(keyboard.typeOver());
}

TEST(KeyboardTest, ScriptedKeysThenTheFallback) {
  ScriptedKeyboard keyboard({'a', 0, key::kUp}, key::kEnter);
  EXPECT_EQ(keyboard.getKey(true), 'a');
  EXPECT_EQ(keyboard.getKey(true), 0);  // nothing waiting
  EXPECT_FALSE(keyboard.atEnd());
  EXPECT_EQ(keyboard.getKey(false), key::kUp);
  EXPECT_EQ(keyboard.getKey(true), 0);  // polls past the script find nothing
  EXPECT_FALSE(keyboard.atEnd());
  EXPECT_EQ(keyboard.getKey(false), key::kEnter);
  EXPECT_TRUE(keyboard.atEnd());
  keyboard.add({'z'});
  EXPECT_FALSE(keyboard.atEnd());
  EXPECT_EQ(keyboard.getKey(false), 'z');
  EXPECT_EQ(keyboard.keysRead(), 4);
}

TEST(KeyDecoderTest, TerminalSequencesBecomeKeyCodes) {
  const TestCase<std::string, std::pair<int, std::size_t>> cases[] = {
      // bytes            code             bytes used
      {"\x1b", {key::kEscape, 1}},
      {"\x1b[A", {key::kUp, 3}},
      {"\x1bOB", {key::kDown, 3}},
      {"\x1b[C", {key::kRight, 3}},
      {"\x1b[D", {key::kLeft, 3}},
      {"\x1b[H", {key::kHome, 3}},
      {"\x1bOF", {key::kEnd, 3}},
      {"\x1b[1~", {key::kHome, 4}},
      {"\x1b[4~", {key::kEnd, 4}},
      {"\x1b[2~", {key::kIns, 4}},
      {"\x1b[3~x", {key::kDel, 4}},
      {"\x1b[5~", {key::kPgUp, 4}},
      {"\x1b[6~", {key::kPgDn, 4}},
      {"\x1b[1;5A", {key::kUp, 6}},  // with a modifier
      {"\x1b[15~", {0, 5}},          // F5: used up, no code
      {"\x1bOP", {0, 3}},            // F1
      {"\x1bx", {key::kEscape, 1}},  // Alt+x: Escape, then x
      {"\x1b\x1b[A", {key::kEscape, 1}},
      {"\x7f", {key::kBackspace, 1}},
      {"\b", {key::kBackspace, 1}},
      {"\r", {key::kEnter, 1}},
      {"\n", {key::kEnter, 1}},
      {"\x19", {key::kCtrlY, 1}},
      {"q", {'q', 1}},
      {"\xc3\xa9", {130, 2}},      // é, code page 437 byte 130
      {"\xe2\x96\x91", {176, 3}},  // light shade
      {"\xe2\x82\xac", {0, 3}},    // the euro sign has no byte
      {"\x80", {0, 1}},
      {"\xc1\x81", {0, 2}},  // an overlong "A"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    int code = -1;
    EXPECT_EQ(decodeKey(c.input, true, code), c.result.second);
    EXPECT_EQ(code, c.result.first);
  }
}

TEST(KeyDecoderTest, WaitsForTheRestOfASequence) {
  for (std::string start : {"\x1b", "\x1b[", "\x1b[2", "\x1bO", "\xc3"}) {
    SCOPED_TRACE(testing::PrintToString(start));
    int code = -1;
    EXPECT_EQ(decodeKey(start, false, code), 0u);
  }
  int code = -1;
  EXPECT_EQ(decodeKey("\x1b[2", true, code), 1u);  // nothing more came: a lone Escape
  EXPECT_EQ(code, key::kEscape);
  EXPECT_EQ(decodeKey("", true, code), 0u);
}

TEST(CursesKeyTest, TranslatesWhatTheTerminalLibraryReports) {
  // Characters as ncurses reports them with keypad mode on.
  const TestCase<unsigned, int> characters[] = {
      {127, key::kBackspace}, {8, key::kBackspace}, {13, key::kEnter}, {10, key::kEnter},
      {27, key::kEscape},     {25, key::kCtrlY},    {'A', 'A'},        {0xE9, 130},
      {0x2591, 176},          {0x20AC, 0},
  };
  for (const auto& c : characters)
    EXPECT_EQ(translateCursesKey(false, c.input), c.result);
}

// Standard input is a pipe here: the keyboard never reads it.
TEST(PollKeyboardTest, WithoutATerminalPollsFindNothingAndWaitsEnd) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ASSERT_EQ(::write(pipeEnds[1], "\x1b", 1), 1);
  {
    TerminalPollKeyboard keyboard(pipeEnds[0]);
    EXPECT_EQ(keyboard.getKey(true), 0);
    EXPECT_FALSE(keyboard.atEnd());
    EXPECT_EQ(keyboard.getKey(false), key::kEscape);
    EXPECT_TRUE(keyboard.atEnd());
  }
  char byte = 0;
  EXPECT_EQ(::read(pipeEnds[0], &byte, 1), 1);  // still there: never read
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

}  // namespace
