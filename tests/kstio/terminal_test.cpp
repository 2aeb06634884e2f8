// The terminal screen and keyboard for real: the demo program runs in a
// tmux pane of 80 x 25; the test types keys with send-keys and reads the
// pane with capture-pane. Each test has its own tmux server (socket) and
// kills it at the end. Skipped when tmux is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kDemo = std::string(ZAR_BINARY_DIR) + "/tests/kstio/kstio_menu_demo";

std::string output(const std::string& command) {
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
      text.append(buffer, got);
    ::pclose(pipe);
  }
  return text;
}

bool tmuxInstalled() {
  return std::system("tmux -V >/dev/null 2>&1") == 0;
}

class TmuxPane {
 public:
  // Runs `command` through sh in a new 80 x 25 pane. After the command the
  // pane prints the terminal's icanon and echo settings and "END", then stays.
  explicit TmuxPane(const std::string& command)
      : tmux_("tmux -u -f /dev/null -L kstio-test-" + std::to_string(::getpid()) + "-" +
              std::to_string(++sessions_)) {
    std::string script = "trap 'echo interrupted' INT; " + command +
                         "; stty -a | tr ' ;' '\\n\\n' | grep -x -e icanon -e -icanon -e echo "
                         "-e -echo; echo END; sleep 120";
    run("new-session -d -x 80 -y 25 -s t \"sh -c \\\"" + script + "\\\"\"");
  }
  ~TmuxPane() { run("kill-server"); }

  void send(const std::vector<std::string>& keys) {
    for (const std::string& key : keys)
      run("send-keys -t t '" + key + "'");
  }
  std::vector<std::string> lines() {
    std::vector<std::string> rows;
    std::string text = output(tmux_ + " capture-pane -p -t t");
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      rows.push_back(text.substr(start, end - start));
    }
    rows.resize(25);
    return rows;
  }
  // Waits until the pane shows `text` (or gives up after a while).
  bool waitFor(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (output(tmux_ + " capture-pane -p -t t").find(text) != std::string::npos)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    ADD_FAILURE() << "the pane never showed \"" << text << "\":\n"
                  << output(tmux_ + " capture-pane -p -t t");
    return false;
  }

 private:
  void run(const std::string& arguments) {
    std::system((tmux_ + " " + arguments + " >/dev/null 2>&1").c_str());
  }

  static inline int sessions_ = 0;
  std::string tmux_;
};

// Characters as the terminal shows them (UTF-8).
const std::string kShade = "\u2591", kTopLeft = "\u2554", kTopRight = "\u2557",
                  kHorizontal = "\u2550", kVertical = "\u2551", kBottomLeft = "\u255a",
                  kBottomRight = "\u255d";

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i)
    out += s;
  return out;
}

class TerminalTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!tmuxInstalled())
      GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TerminalTest, TheMenuRunsOnARealTerminal) {
  TmuxPane pane(kDemo);
  ASSERT_TRUE(pane.waitFor("Demo Main Menu"));
  std::vector<std::string> rows = pane.lines();
  EXPECT_EQ(rows[0], repeat(kShade, 80));
  EXPECT_EQ(rows[8], repeat(kShade, 20) + kTopLeft + kHorizontal + "\u2561 Demo Main Menu \u255e" +
                         repeat(kHorizontal, 19) + kTopRight + repeat(kShade, 20));
  EXPECT_EQ(rows[10], repeat(kShade, 20) + kVertical + " 1. Edit text" + std::string(25, ' ') +
                          kVertical + repeat(kShade, 20));
  EXPECT_EQ(rows[15], repeat(kShade, 20) + kBottomLeft + repeat(kHorizontal, 38) + kBottomRight +
                          repeat(kShade, 20));
  EXPECT_EQ(rows[24].substr(0, 13), " Demo v1.000 ");

  // The text field: End, Backspace twice, Home, Right, Ins, X, Del, Enter.
  pane.send({"1"});
  ASSERT_TRUE(pane.waitFor("hello world"));
  pane.send({"End", "BSpace", "C-h", "Home", "Right", "IC", "X", "DC", "Enter"});
  EXPECT_TRUE(pane.waitFor("Value: [hXl world]"));

  // The pick list: PgDn moves five entries; from the last, K wraps to Kilo.
  pane.send({"x", "Down", "Enter"});
  ASSERT_TRUE(pane.waitFor(kVertical + "Alpha"));
  pane.send({"NPage"});
  EXPECT_TRUE(pane.waitFor(kVertical + "Foxtrot"));
  pane.send({"End", "Up", "PPage", "Home", "End", "k", "Enter"});
  EXPECT_TRUE(pane.waitFor("Picked: 11"));

  // The question ignores Escape and takes y as typed.
  pane.send({"x", "3"});
  ASSERT_TRUE(pane.waitFor("Continue (Y/N)?"));
  pane.send({"Escape", "q", "y"});
  EXPECT_TRUE(pane.waitFor("Answer: y"));

  // Escape leaves the menu; the terminal is back as it was.
  pane.send({"x", "Escape"});
  ASSERT_TRUE(pane.waitFor("END"));
  rows = pane.lines();
  EXPECT_EQ(rows[0], "menu demo starting");
  EXPECT_EQ(rows[1], "menu demo ran: EPA");
  EXPECT_EQ(rows[2], "icanon");
  EXPECT_EQ(rows[3], "echo");
}

TEST_F(TerminalTest, SignalsGiveTheTerminalBack) {
  struct Row {
    std::vector<std::string> keys;
    std::string after;
  };
  const Row rows[] = {
      {{"C-c"}, "interrupted"},  // SIGINT from the keyboard
      {{"4"}, "Terminated"},     // SIGTERM: the shell reports the signal
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keys[0]);
    TmuxPane pane(kDemo);
    ASSERT_TRUE(pane.waitFor("Demo Main Menu"));
    pane.send(row.keys);
    ASSERT_TRUE(pane.waitFor("END"));
    std::vector<std::string> lines = pane.lines();
    EXPECT_EQ(lines[0], "menu demo starting");  // the normal screen is back
    EXPECT_EQ(lines[1], row.after);
    std::string all;
    for (const std::string& line : lines)
      all += line + "\n";
    EXPECT_NE(all.find("icanon\necho\nEND"), std::string::npos) << all;
    EXPECT_EQ(all.find(kShade), std::string::npos);
  }
}

TEST_F(TerminalTest, ThePollKeyboardDecodesKeysAndRestoresTheTerminal) {
  TmuxPane pane(kDemo + " --poll");
  ASSERT_TRUE(pane.waitFor("polling"));
  pane.send({"Up", "a", "BSpace", "PPage", "Escape"});
  ASSERT_TRUE(pane.waitFor("END"));
  std::vector<std::string> rows = pane.lines();
  const std::vector<std::string> expected = {
      "menu demo starting", "polling", "key 18432", "key 97", "key 8", "key 18688", "key 27",
      "poll done",          "icanon",  "echo",      "END"};
  rows.resize(expected.size());
  EXPECT_EQ(rows, expected);  // no echo of the keys either
}

}  // namespace
