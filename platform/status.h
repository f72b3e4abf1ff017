// The one way the core reports a failure: ok, or a kind and the system's reason. Everything in
// the core that can fail returns a TStatus (or carries one beside its result); the Qt side and
// the command-line tool turn it into their own messages. Nothing in the core throws across its
// API; a caught allocation failure becomes skOutOfMemory.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

enum class TStatusKind : uint8_t {
  skOk,
  skNotFound,      // the file or folder does not exist
  skAccess,        // the user may not read or write it
  skNotRegular,    // a folder, device, FIFO or other non-regular file where a file is needed
  skOpenFailed,    // could not be opened for another reason
  skCreateFailed,  // could not be created (or replaced) for writing
  skReadFailed,    // a read failed part way
  skWriteFailed,   // a write, flush, sync or rename failed part way
  skBadFormat,     // the bytes are not what the format requires
  skTooLarge,      // beyond a bound of the format or the program
  skOutOfMemory,   // an allocation failed
  skCancelled,     // stopped by the user or a signal
  skOther,
};

class TStatus {
 public:
  TStatus() = default;  // ok
  TStatus(TStatusKind kind, std::string reason) : kind_(kind), reason_(std::move(reason)) {}

  static TStatus Ok() { return TStatus(); }
  // A failure of a system call: the kind given, the reason from errno's text.
  static TStatus FromErrno(TStatusKind kind, int err);
  // A failure to open a file for reading: the kind that errno names (skNotFound, skAccess,
  // skNotRegular, else skOpenFailed), the reason from its text.
  static TStatus FromOpenErrno(int err);

  bool ok() const { return kind_ == TStatusKind::skOk; }
  explicit operator bool() const { return ok(); }
  TStatusKind Kind() const { return kind_; }
  // The system's reason ("No such file or directory") or the format's ("bad record size").
  const std::string& Reason() const { return reason_; }
  // How far the work got before it failed, where that is known (bytes read of a source cut
  // short by a read error); 0 otherwise.
  uint64_t Done() const { return done_; }
  TStatus& SetDone(uint64_t done) {
    done_ = done;
    return *this;
  }

 private:
  TStatusKind kind_ = TStatusKind::skOk;
  std::string reason_;
  uint64_t done_ = 0;
};
