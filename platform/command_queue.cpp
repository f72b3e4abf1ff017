/*
 * The outermost Run drains the queue, while nested calls only append to it.
 */
#include "platform/command_queue.h"

#include <utility>

void TCommandQueue::Run(TCommand command) {
  if (running_) {
    pending_.push_back(std::move(command));
    return;
  }
  running_ = true;
  struct TClear {
    bool& flag;
    ~TClear() { flag = false; }
  } clear{running_};
  command();
  while (!pending_.empty()) {
    // Taken off before it runs, so a command that throws is not repeated.
    TCommand next = std::move(pending_.front());
    pending_.pop_front();
    next();
  }
}
