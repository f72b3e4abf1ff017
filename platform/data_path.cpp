/*
 * Joins paths and probes the disk once per call, keeping no result between calls.
 */
#include "platform/data_path.h"

#include <filesystem>
#include <system_error>

std::string FindDataPath(std::string_view programFolder, std::string_view dataFromProgram,
                         std::string_view name) {
  namespace fs = std::filesystem;
  fs::path folder(programFolder);
  std::error_code ec;
  // With ec, a check that fails counts as absent instead of throwing.
  if (fs::exists(folder / name, ec)) return (folder / name).string();
  return (folder / dataFromProgram / name).lexically_normal().string();
}
