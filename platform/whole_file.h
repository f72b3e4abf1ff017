// Reading a whole regular file into memory, for readers that check a file completely before they
// act on it. Nothing is read from devices or FIFOs, and opening never blocks.
#pragma once

#include <cstdint>
#include <string>

#include "platform/big_block.h"
#include "platform/status.h"

// Reads the regular file at path whole into out. Kinds: skNotFound, skAccess, skNotRegular (a
// folder, device or FIFO), skOpenFailed, skTooLarge (over maxBytes), skReadFailed,
// skOutOfMemory; the reason is the system's. out is empty after a failure.
TStatus ReadWholeFile(const std::string& path, uint64_t maxBytes, TByteBuffer& out);
