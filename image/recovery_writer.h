// Writing a recovery image without holding the window: a child process made by fork() holds a
// copy-on-write snapshot of the whole tree the moment it is made, writes the image from it with
// the core alone and ends. The window is held only for the fork itself. No Qt: the child touches
// nothing but the tree, the lists and the file.
#pragma once

#include <sys/types.h>

#include <string>

#include "image/recovery_image.h"
#include "platform/status.h"

class TRecoveryWriter {
 public:
  TRecoveryWriter() = default;
  ~TRecoveryWriter() { Stop(); }
  TRecoveryWriter(const TRecoveryWriter&) = delete;
  TRecoveryWriter& operator=(const TRecoveryWriter&) = delete;

  // Starts writing parts to fileName in a child process. Fails (skOther) while a write runs,
  // or with the system's reason when no child can be made.
  TStatus Start(const TRecoveryParts& parts, const std::string& fileName);
  bool Running() const { return pid_ > 0; }
  // Looks at the child without waiting: true when a write has ended since the last look, its
  // outcome in Result().
  bool Poll();
  // Waits for the running write to end (true when one did).
  bool Wait();
  // Ends a running write at once: its temporary file goes, the target stays as it was.
  void Stop();
  // The same without waiting: Poll reaps the child later.
  void Cancel();
  // The last write was ended by Stop or Cancel.
  bool Cancelled() const { return cancelled_; }
  const TStatus& Result() const { return result_; }
  // The child's process id while a write runs.
  pid_t Child() const { return pid_; }

 private:
  void Reaped(int status);

  pid_t pid_ = -1;
  int pipe_ = -1;  // the child's reason for a failure
  bool cancelled_ = false;
  TStatus result_;
};
