// Where the benchmark corpora are: /tmp/ramulix-corpus, or the file RAMULIX_CORPUS names. They
// are not part of the project; bench/README.md says how to make them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// The first corpus that exists of the preferred one and the smaller CR LF ones; "" when none.
inline std::string CorpusFile(const std::string& preferred = "corpus-100M.crlf.c") {
  if (const char* own = std::getenv("RAMULIX_CORPUS")) return own;
  const std::string dir = "/tmp/ramulix-corpus/";
  for (const std::string& name :
       {preferred, std::string("corpus-10M.crlf.c"), std::string("corpus-1M.crlf.c")})
    if (std::filesystem::is_regular_file(dir + name)) return dir + name;
  return "";
}
