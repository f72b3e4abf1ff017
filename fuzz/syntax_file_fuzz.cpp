// Any bytes as a syntax file. Read from memory they load alike. A load that succeeds gives rules
// that the readable form prints and reads back unchanged, and that encode to a file loading the
// same rules again.
#include <cstdlib>

#include "fuzz/fuzz_file.h"
#include "syntax/parse.h"
#include "syntax/syntax_encoder.h"
#include "syntax/syntax_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TFuzzFile file("syntax.sss");
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  TParse parse, fromMemory;
  const TStatus loaded = parse.LoadSyntaxFile(file.Put(input));
  const TStatus loadedFromMemory = fromMemory.LoadSyntaxBytes(input);
  if (loaded.Kind() != loadedFromMemory.Kind() || loaded.Reason() != loadedFromMemory.Reason() ||
      parse.BufferSize != fromMemory.BufferSize ||
      !SameRules(CopyRules(parse), CopyRules(fromMemory)))
    std::abort();
  if (!loaded.ok()) {
    if (parse.RuleCount != 0 || parse.Rules || parse.ReadBuffer) std::abort();
    return 0;
  }
  const std::vector<TTokenRule> rules = CopyRules(parse);
  if (rules.empty() || rules.size() != parse.RuleCount) std::abort();
  uint32_t longest = 0;
  for (const TTokenRule& r : rules) {
    if (r.Length == 0 || r.Bytes.size() != r.Length) std::abort();
    if (r.Length > longest) longest = r.Length;
  }
  // A last record cut inside its token still counts toward the buffers, so they may be larger.
  if (parse.BufferSize < 2 * longest || parse.BufferSize > 2 * UINT16_MAX) std::abort();

  TSyntaxTextResult again = ParseSyntaxText(PrintSyntaxText(rules), "dump");
  if (!again.Ok || !SameRules(rules, again.Rules)) std::abort();

  std::string bytes;
  if (!EncodeSyntax(rules, bytes)) std::abort();
  TParse reloaded;
  if (!reloaded.LoadSyntaxFile(file.Put(bytes)).ok() || !SameRules(rules, CopyRules(reloaded)))
    std::abort();
  return 0;
}
