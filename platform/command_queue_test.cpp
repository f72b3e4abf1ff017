#include "platform/command_queue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// A command that "waits in a dialog" runs the later arrivals itself, as a nested event loop
// would: they must wait for it instead of running inside it.
TEST(CommandQueue, CommandsArrivingWhileOneRunsWaitAndRunInOrder) {
  TCommandQueue q;
  std::string log;
  q.Run([&] {
    log += "load(";
    q.Run([&] {
      log += "handoff(";
      q.Run([&] { log += "nested "; });
      log += ")";
    });
    q.Run([&] { log += "key "; });
    EXPECT_TRUE(q.Running());
    EXPECT_EQ(q.Pending(), 2u);
    log += ")";
  });
  EXPECT_EQ(log, "load()handoff()key nested ");
  EXPECT_FALSE(q.Running());
  EXPECT_EQ(q.Pending(), 0u);
}

TEST(CommandQueue, ThrowingCommandLeavesTheQueueUsable) {
  TCommandQueue q;
  std::string log;
  EXPECT_THROW(q.Run([&] {
    q.Run([&] { log += "queued "; });
    throw std::runtime_error("failed");
  }),
               std::runtime_error);
  EXPECT_FALSE(q.Running());
  EXPECT_EQ(q.Pending(), 1u);
  q.Run([&] { log += "next "; });
  EXPECT_EQ(log, "next queued ");
}
