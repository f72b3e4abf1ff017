// One command at a time. Every command of the window (menu item, shortcut, tool button,
// hand-off, dialog button) enters through Run. A command that waits in a nested event loop (a
// message box, a file dialog) lets other events run meanwhile; a command that arrives then is
// kept and runs after the running one has ended, in arrival order, so no command ever runs
// inside another or shares the window's scanner with it.
#pragma once

#include <deque>
#include <functional>

class TCommandQueue {
 public:
  using TCommand = std::function<void()>;

  // Runs the command now when none is running, then every command queued meanwhile; else queues
  // it and returns at once. A command that throws ends the run: the running flag is cleared and
  // the exception goes on to the caller; the commands still queued run at the next Run.
  void Run(TCommand command);
  // True while a command runs (also inside the nested event loops it waits in).
  bool Running() const { return running_; }
  size_t Pending() const { return pending_.size(); }

 private:
  bool running_ = false;
  std::deque<TCommand> pending_;
};
