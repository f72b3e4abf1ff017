// The folder of recovery images, $XDG_STATE_HOME/ramulix/recovery (~/.local/state/ramulix/
// recovery by default): one file per window, "<pid>-<start>.sve", and beside it the window's lock
// file "<pid>-<start>.lock", which the window holds locked (flock) for its whole life. An image
// whose lock file is missing or can be locked belongs to no running window: it is listed for
// restoring. No Qt.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/recovery_image.h"
#include "platform/status.h"

// The folder from the environment: $XDG_STATE_HOME when it is an absolute path, else
// $HOME/.local/state, then /ramulix/recovery. Empty when neither is known.
std::string RecoveryFolder();

// Creates what is missing of folder (mode 0700) and checks it before use: a folder, not a
// symbolic link, owned by this user, no permission for group or others. skAccess with the
// reason in the user's words otherwise; nothing is changed in a folder that fails.
TStatus PrepareRecoveryFolder(const std::string& folder);

// Images kept: at most kMaxRecoveryImages, none older than kMaxRecoveryAge seconds.
constexpr size_t kMaxRecoveryImages = 20;
constexpr int64_t kMaxRecoveryAge = int64_t{30} * 24 * 60 * 60;

// One window's place in the folder, held from Open to Close (or its end).
class TRecoverySlot {
 public:
  TRecoverySlot() = default;
  ~TRecoverySlot() { Close(); }
  TRecoverySlot(const TRecoverySlot&) = delete;
  TRecoverySlot& operator=(const TRecoverySlot&) = delete;

  // Makes and locks this window's lock file in folder (checked by PrepareRecoveryFolder).
  TStatus Open(const std::string& folder);
  bool IsOpen() const { return lockFd_ >= 0; }
  // The window's recovery image.
  const std::string& FileName() const { return file_; }
  // Removes the recovery image (there may be none).
  void RemoveFile();
  // Gives the place up: unlocks and removes the lock file. The recovery image stays.
  void Close();
  // Makes file (an image of no running window) this window's own, replacing the own one.
  TStatus Adopt(const std::string& file);
  // Moves this window's image out of the way under a name of no running window, so that it is
  // listed for restoring; nothing when there is none.
  void SetAside();

 private:
  std::string folder_, base_, file_, lock_;
  int lockFd_ = -1;
};

struct TRecoveryListing {
  std::string File;
  int64_t Time = 0;  // when written (the file's time when broken)
  bool Broken = false;
  std::string Problem;  // why it is broken
  TRecoverySummary Summary;
};

// The recovery images in folder that belong to no running window, newest first. On the way,
// lock files left by ended windows and temporary files of writes cut short long ago are removed.
std::vector<TRecoveryListing> ListRecoveryImages(const std::string& folder);

// Removes the images of no running window beyond the newest kMaxRecoveryImages (counting the
// running ones too) and those older than kMaxRecoveryAge; now: seconds since 1970.
void PruneRecoveryImages(const std::string& folder, int64_t now);

// Removes file unless a running window holds it; false with errno's reason when it could not.
TStatus RemoveRecoveryImage(const std::string& file);
