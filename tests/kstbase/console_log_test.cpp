// The progress stream: when text is handed on, and one stream per thread.
#include "kstbase/console_log.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Counts the pieces handed on.
class CountingSink : public StringSink {
 public:
  void write(std::string_view text) override {
    ++writes;
    StringSink::write(text);
  }
  int writes = 0;
};

TEST(ConsoleLogTest, APacedStreamHandsTextOnAtMostAFrameAtATime) {
  CountingSink sink;
  ConsoleLog log(sink);
  log.setSink(&sink, true);
  log << "Indexing Area: MAIN" << ConsoleLog::endl;
  EXPECT_EQ(sink.writes, 1);  // the first line end is due
  for (int i = 1; i <= 1000; ++i)
    log << "Record: " << i << " +WORD" << ConsoleLog::endl;
  EXPECT_LT(sink.writes, 5);  // not a piece a line
  std::this_thread::sleep_for(ConsoleLog::kFrame + std::chrono::milliseconds(5));
  log << "Record: 1001";
  const int before = sink.writes;
  log << ConsoleLog::endl;  // a frame later, the next line end hands everything on
  EXPECT_EQ(sink.writes, before + 1);
  EXPECT_TRUE(sink.text().ends_with("Record: 1000 +WORD\nRecord: 1001\n"));
}

TEST(ConsoleLogTest, AStreamThatIsNotPacedWaitsForAFlushOrAFullBuffer) {
  CountingSink sink;
  ConsoleLog log(sink);
  for (int i = 1; i <= 1000; ++i)
    log << "Record: " << i << ConsoleLog::endl;
  EXPECT_EQ(sink.writes, 0);
  log.flush();
  EXPECT_EQ(sink.writes, 1);
  const std::size_t before = sink.text().size();
  log << std::string(70000, 'x');  // longer than the buffer: handed on at once
  EXPECT_EQ(sink.writes, 2);
  EXPECT_EQ(sink.text().size(), before + 70000);
}

TEST(ConsoleLogTest, AThreadCanHaveAStreamOfItsOwn) {
  StringSink processWide, own;
  consoleLog().setSink(&processWide, false);
  std::thread worker([&] {
    ConsoleLog log(own);
    ConsoleLog::ThreadRedirect redirect(log);
    consoleLog() << "worker" << ConsoleLog::endl;
  });
  worker.join();
  consoleLog() << "main" << ConsoleLog::endl;
  consoleLog().setSink(nullptr, false);
  EXPECT_EQ(own.text(), "worker\n");
  EXPECT_EQ(processWide.text(), "main\n");
}

}  // namespace
