/*
 * Exercises a bounded log queue that accepts messages from several threads and hands them to
 * another log when drained. Logging must not allocate, so text is cut to a fixed capacity and
 * messages that find the queue full are counted instead of stored. Drain() reports such losses as
 * a warning ahead of the messages and returns how many messages it delivered. The last test covers
 * the creation of log files under names not yet taken.
 */
#include <Omber/System/tests/support/AllocationCounter.h>
#include <Omber/System/tests/support/TempFolder.h>
#include <Plugins/Filters/ScriptLogQueue.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ScriptTestSupport.h"

namespace PluginsFilters::QuillonFilter {
namespace {

using Omber::Core::IMessageLog;
using Testing::CLinesLog;

TEST(ScriptLogQueue, DrainsInOrderWithoutAllocatingWhenLogging) {
  CScriptLogQueue queue(8);
  Omber::System::Testing::CAllocationCounter counter;
  // Built before counting starts, because a string of 1000 characters allocates memory itself.
  const std::string longText(1000, 'x');
  counter.Start();
  queue.LogMessage(IMessageLog::kInfo, "first", 0);
  queue.LogMessage(IMessageLog::kError, "Error: second", 0);
  queue.LogMessage(IMessageLog::kWarning, longText.c_str(), 0);
  queue.LogMessage(IMessageLog::kInfo, nullptr, 0);
  counter.Stop();
  EXPECT_EQ(counter.GetAllocations(), 0);

  CLinesLog log;
  EXPECT_EQ(queue.Drain(log), 4);
  ASSERT_EQ(log.lines.size(), 4u);
  EXPECT_EQ(log.lines[0], "Info|first");
  EXPECT_EQ(log.lines[1], "Error|Error: second");
  // Overlong text is cut to one character less than the capacity, and the null text of the fourth
  // message arrives as an empty line.
  EXPECT_EQ(log.lines[2], "Warning|" + std::string(CScriptLogQueue::kTextCapacity - 1, 'x'));
  EXPECT_EQ(log.lines[3], "Info|");
  EXPECT_EQ(queue.Drain(log), 0);
}

TEST(ScriptLogQueue, AFullQueueDropsAndTellsHowMany) {
  CScriptLogQueue queue(4);
  // Messages 0 to 3 fill the four places; 4 and 5 are dropped, so the oldest survive.
  for (int i = 0; i < 6; ++i) queue.LogMessage(IMessageLog::kInfo, std::to_string(i).c_str(), 0);
  EXPECT_EQ(queue.GetDroppedCount(), 2u);
  CLinesLog log;
  // The warning is not part of the returned count: 4 messages, but 5 lines in the log.
  EXPECT_EQ(queue.Drain(log), 4);
  ASSERT_EQ(log.lines.size(), 5u);
  EXPECT_EQ(log.lines[0], "Warning|Warning: 2 log messages were dropped");
  EXPECT_EQ(log.lines[4], "Info|3");
  queue.LogMessage(IMessageLog::kInfo, "again", 0);
  log.lines.clear();
  // The loss was reported by the drain before, so no second warning appears.
  EXPECT_EQ(queue.Drain(log), 1);
  EXPECT_EQ(log.lines, std::vector<std::string>{"Info|again"});
}

TEST(ScriptLogQueue, ManyThreadsLogWhileAnotherDrains) {
  CScriptLogQueue queue(64);
  constexpr int kThreads = 4;
  constexpr int kMessages = 3000;
  std::atomic<int> running{kThreads};
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    // `t` is captured by value because the loop changes it while the threads run; everything else
    // is shared by reference and outlives the join below.
    producers.emplace_back([&, t] {
      for (int i = 0; i < kMessages; ++i)
        queue.LogMessage(IMessageLog::kInfo, (std::to_string(t) + ":" + std::to_string(i)).c_str(), 0);
      running.fetch_sub(1);
    });
  }
  CLinesLog log;
  while (running.load() > 0) queue.Drain(log);
  for (std::thread& producer : producers) producer.join();
  // A producer may log after the loop's last drain and before its end is noticed, so what remains
  // is collected once all threads have joined.
  queue.Drain(log);

  // Every message arrives once or is counted as dropped; each thread's
  // messages keep their order.
  int delivered = 0;
  int droppedReported = 0;
  std::vector<int> last(kThreads, -1);
  for (const std::string& line : log.lines) {
    if (line.rfind("Warning|Warning: ", 0) == 0) {
      // The prefix "Warning|Warning: " is 17 characters long and the number follows it. Several
      // drains may each report losses, hence the sum.
      droppedReported += std::stoi(line.substr(17));
      continue;
    }
    // Skips the 5 characters of "Info|", leaving for example "2:17", message 17 of thread 2.
    const std::string text = line.substr(5);
    const int thread = std::stoi(text.substr(0, text.find(':')));
    const int index = std::stoi(text.substr(text.find(':') + 1));
    // Greater, not exactly one more, since dropped messages leave gaps. Starting from -1 lets
    // index 0 pass.
    EXPECT_GT(index, last[thread]);
    last[thread] = index;
    ++delivered;
  }
  EXPECT_EQ(delivered + droppedReported, kThreads * kMessages);
}

TEST(ScriptLogQueue, LogFilesAreCreatedExclusivelyUnderFreeNames) {
  Omber::System::Testing::CTempFolder temp;
  temp.File("dsplog-7.txt", "someone else's");
  // The link's target does not exist. A check that follows links would take the name for free and
  // create the file at the other end.
  std::filesystem::create_symlink(temp / "elsewhere", temp / "dsplog-8.txt");
  Omber::Core::CCharString path;
  ASSERT_TRUE(CreateUniqueLogFile(temp.Path().c_str(), 7, path));
  EXPECT_EQ(std::string(path.GetChar()), temp / "dsplog-9.txt");
  EXPECT_TRUE(std::filesystem::is_regular_file(path.GetChar()));
  EXPECT_FALSE(std::filesystem::exists(temp / "elsewhere")) << "a link is never followed";
  Omber::Core::CCharString second;
  // Starts from 7 again and now also finds 9 taken, by the file just created.
  ASSERT_TRUE(CreateUniqueLogFile(temp.Path().c_str(), 7, second));
  EXPECT_EQ(std::string(second.GetChar()), temp / "dsplog-10.txt");
  EXPECT_FALSE(CreateUniqueLogFile((temp / "missing").c_str(), 1, path));
  EXPECT_FALSE(CreateUniqueLogFile(nullptr, 1, path));
}

}  // namespace
}  // namespace PluginsFilters::QuillonFilter
