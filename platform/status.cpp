#include "platform/status.h"

#include <cstring>

TStatus TStatus::FromErrno(TStatusKind kind, int err) { return TStatus(kind, std::strerror(err)); }
