// Any bytes as a rule-list text. Parsing never fails silently: either an error with a place
// inside the text, or rules that print and parse back unchanged; the compiler agrees with the
// parser, and what it writes loads as the same rules.
#include <cstdlib>

#include "fuzz/fuzz_file.h"
#include "syntax/parse.h"
#include "syntax/syntax_encoder.h"
#include "syntax/syntax_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TSyntaxTextResult parsed = ParseSyntaxText(text, "fuzz.rules");
  std::string bytes;
  TStatus compiled = CompileSyntax(text, "fuzz.rules", bytes);
  if (!parsed.Ok) {
    if (!parsed.Rules.empty() || parsed.Error.Line == 0 || parsed.Error.Message.empty())
      std::abort();
    if (compiled.ok()) std::abort();
    return 0;
  }
  for (const TTokenRule& r : parsed.Rules)
    if (r.Length == 0 || r.Bytes.size() != r.Length || r.Next) std::abort();
  TSyntaxTextResult again = ParseSyntaxText(PrintSyntaxText(parsed.Rules), "dump");
  if (!again.Ok || !SameRules(parsed.Rules, again.Rules)) std::abort();

  std::string encoded;
  const bool encodable = EncodeSyntax(parsed.Rules, encoded);
  if (compiled.ok() != (encodable && !parsed.Rules.empty())) std::abort();
  if (!compiled.ok()) return 0;
  if (bytes != encoded) std::abort();
  if (parsed.Rules.size() >= UINT16_MAX) return 0;  // a syntax file counts rules in 16 bits
  static TFuzzFile file("compiled.sss");
  TParse parse;
  if (!parse.LoadSyntaxFile(file.Put(bytes)).ok() || !SameRules(parsed.Rules, CopyRules(parse)))
    std::abort();
  return 0;
}
