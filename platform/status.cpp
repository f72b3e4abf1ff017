/*
 * Builds failure statuses from errno values, copying strerror's text, which a later call may
 * overwrite.
 */
#include "platform/status.h"

#include <cerrno>
#include <cstring>

TStatus TStatus::FromErrno(TStatusKind kind, int err) { return TStatus(kind, std::strerror(err)); }

TStatus TStatus::FromOpenErrno(int err) {
  TStatusKind kind = TStatusKind::skOpenFailed;
  // ENOTDIR means a parent in the path is no folder, so nothing exists there.
  if (err == ENOENT || err == ENOTDIR)
    kind = TStatusKind::skNotFound;
  else if (err == EACCES || err == EPERM)
    kind = TStatusKind::skAccess;
  else if (err == EISDIR)
    kind = TStatusKind::skNotRegular;
  return FromErrno(kind, err);
}
