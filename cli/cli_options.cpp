/*
 * Turns the argument list of a run into a TCliArgs, which holds either a complete set of options
 * or one error line. TArgParser walks the arguments once, storing files and option values as it
 * meets them and noting which options appeared. Only after the walk does it compare those notes
 * with the ShapeOf row of the chosen command, because options may come before the command word.
 * The first error found stops the walk and is the one reported. Settings given with --set go
 * through SetSettingByName, which finds the TSettings field by name in two tables of member
 * pointers.
 */
#include "cli/cli_options.h"

#include <optional>

#include "platform/ascii_text.h"

// Plain text that nothing checks against the code: a change to ShapeOf or to the setting tables
// below has to be repeated here by hand.
const char kCliUsage[] =
    "Usage:\n"
    "  ramulix-cli syntax compile RULES -o OUT.sss\n"
    "  ramulix-cli syntax dump FILE.sss [-o OUT]\n"
    "  ramulix-cli outline -s SYNTAX.sss [--set NAME=VALUE]... [--tsv] FILE...\n"
    "  ramulix-cli reindent -s SYNTAX.sss [--set NAME=VALUE]... FILE [-o OUT]\n"
    "  ramulix-cli image -s SYNTAX.sss [--set NAME=VALUE]... FILE... -o OUT.sve\n"
    "  ramulix-cli image-dump FILE.sve [--tsv]\n"
    "  ramulix-cli recovery-dump FILE.sve [--tsv]\n"
    "  ramulix-cli --help | --version\n"
    "\n"
    "syntax compile  turns a rule list in text form into a syntax file\n"
    "syntax dump     prints a syntax file as a rule list in text form\n"
    "outline         loads each FILE as the program does and prints its tree, one node a line,\n"
    "                two blanks a level, the file name at level 0 (--tsv: LEVEL<TAB>TEXT)\n"
    "reindent        loads FILE and writes it back as the program's save does: with the\n"
    "                file's own line break (unless --set LineBreakChars) and no overflow marks\n"
    "image           loads each FILE and writes the tree image the program would save, with\n"
    "                the start-up look of the tree (texts over 255 bytes are cut, with a warning)\n"
    "image-dump      prints an image file's view properties, one a line (PATH = VALUE, or\n"
    "                PATH<TAB>VALUE with --tsv), then its tree as outline prints it\n"
    "recovery-dump   prints a recovery image as image-dump prints an image, every text whole\n"
    "\n"
    "A source FILE may be - for standard input, a pipe or a FIFO: it is read to its end first.\n"
    "File names in the output are escaped as node texts are (a line break reads \\x0A).\n"
    "\n"
    "Options:\n"
    "  -s, --syntax FILE    syntax file (*.sss)\n"
    "  -o, --output FILE    write here instead of standard output; left untouched on failure\n"
    "  --set NAME=VALUE     change a setting: 0 or 1 for RemoveEmptyLinesOnLoad,\n"
    "                       RemoveEmptyLinesOnSave, FullSave, DefaultDragAction; hex digits\n"
    "                       for LoadTrimChars, PseudoLevelChars, SaveTrimChars,\n"
    "                       ZeroIndentChars, IndentChars, LineBreakChars (0D0A is CR LF, an\n"
    "                       empty value is empty); OverflowMark takes its text as it is\n"
    "  --tsv                outline, image-dump and recovery-dump as LEVEL<TAB>TEXT\n"
    "  --                   every argument after it is a file name\n"
    "\n"
    "Exit status: 0 done, 1 failed (a line on standard error says why), 2 wrong usage.\n";

namespace {

// Pairs a name with a pointer to member, so one loop can set whichever TSettings field matches.
struct TFlagSetting {
  const char* Name;
  bool TSettings::*Field;
};
struct TBytesSetting {
  const char* Name;
  std::string TSettings::*Field;
};

const TFlagSetting kFlagSettings[] = {
    {"RemoveEmptyLinesOnLoad", &TSettings::RemoveEmptyLinesOnLoad},
    {"RemoveEmptyLinesOnSave", &TSettings::RemoveEmptyLinesOnSave},
    {"FullSave", &TSettings::FullSave},
    {"DefaultDragAction", &TSettings::DefaultDragAction},
};
// OverflowMark is a string too but is not listed, since its value is taken verbatim and not as hex
// digits.
const TBytesSetting kHexSettings[] = {
    {"LoadTrimChars", &TSettings::LoadTrimChars},
    {"PseudoLevelChars", &TSettings::PseudoLevelChars},
    {"SaveTrimChars", &TSettings::SaveTrimChars},
    {"ZeroIndentChars", &TSettings::ZeroIndentChars},
    {"IndentChars", &TSettings::IndentChars},
    {"LineBreakChars", &TSettings::LineBreakChars},
};

// Which options each command takes; anything else is a usage error.
struct TCommandShape {
  // Syntax means required as well as allowed: Check refuses such a command without -s. The other
  // three only allow their option.
  bool Syntax, Output, Set, Tsv;
  // Both bounds are inclusive; SIZE_MAX stands for no upper limit.
  size_t MinFiles, MaxFiles;
  const char* Name;
};

// Check returns before asking for the shape of Help or Version, so the default row serves no
// command that takes arguments.
TCommandShape ShapeOf(TCliCommand c) {
  switch (c) {
    case TCliCommand::SyntaxCompile:
      return {false, true, false, false, 1, 1, "syntax compile"};
    case TCliCommand::SyntaxDump:
      return {false, true, false, false, 1, 1, "syntax dump"};
    case TCliCommand::Outline:
      return {true, false, true, true, 1, SIZE_MAX, "outline"};
    case TCliCommand::Reindent:
      return {true, true, true, false, 1, 1, "reindent"};
    case TCliCommand::Image:
      return {true, true, true, false, 1, SIZE_MAX, "image"};
    case TCliCommand::ImageDump:
      return {false, false, false, true, 1, 1, "image-dump"};
    case TCliCommand::RecoveryDump:
      return {false, false, false, true, 1, 1, "recovery-dump"};
    default:
      return {false, false, false, false, 0, 0, ""};
  }
}

// Good for one Run only, since the result is moved out at the end.
class TArgParser {
 public:
  explicit TArgParser(const std::vector<std::string>& args) : args_(args) {}

  TCliArgs Run() {
    // --help and --version answer whatever else the line holds.
    for (const std::string& a : args_) {
      // Words after "--" are file names, so a file called --help can still be given. Before it
      // even an option's value counts: "outline -o --help" shows the help.
      if (a == "--") break;
      help_ = help_ || a == "-h" || a == "--help";
      version_ = version_ || a == "--version";
    }
    if (help_ || version_) {
      // Here Check only sets the command; help wins when both were asked for.
      Check(true);
      result_.Ok = true;
      return std::move(result_);
    }
    bool seenCommand = false;
    bool filesOnly = false;
    // The index is a member because Command and Value step it forward when they consume the
    // following argument.
    for (i_ = 0; i_ < args_.size() && result_.Error.empty(); ++i_) {
      const std::string& a = args_[i_];
      // A lone "-" is a file name (standard input), not an option. After "--" nothing is taken as
      // the command, so "-- outline" yields a file called outline and then the "no command given"
      // error.
      if (filesOnly || a == "-" || a.empty() || a[0] != '-') {
        if (!seenCommand && !filesOnly) {
          seenCommand = true;
          Command(a);
        } else {
          opts().Files.push_back(a);
        }
      } else if (a == "--") {
        filesOnly = true;
      } else {
        Option(a);
      }
    }
    if (result_.Error.empty()) Check(seenCommand);
    result_.Ok = result_.Error.empty();
    return std::move(result_);
  }

 private:
  TCliOptions& opts() { return result_.Options; }

  // Keeps the first message; later failures do not replace it.
  void Fail(std::string message) {
    if (result_.Error.empty()) result_.Error = std::move(message);
  }

  void Command(const std::string& word) {
    if (word == "outline") {
      opts().Command = TCliCommand::Outline;
    } else if (word == "reindent") {
      opts().Command = TCliCommand::Reindent;
    } else if (word == "image") {
      opts().Command = TCliCommand::Image;
    } else if (word == "image-dump") {
      opts().Command = TCliCommand::ImageDump;
    } else if (word == "recovery-dump") {
      opts().Command = TCliCommand::RecoveryDump;
    } else if (word == "syntax") {
      // The subcommand must follow directly: "syntax -o x compile" fails with "not '-o'".
      std::string sub = i_ + 1 < args_.size() ? args_[++i_] : "";
      if (sub == "compile")
        opts().Command = TCliCommand::SyntaxCompile;
      else if (sub == "dump")
        opts().Command = TCliCommand::SyntaxDump;
      else
        Fail("syntax needs compile or dump" + (sub.empty() ? "" : ", not '" + sub + "'"));
    } else {
      Fail("unknown command '" + word + "'");
    }
  }

  // The value of an option: "--name=value" or the next argument.
  std::optional<std::string> Value(const std::string& arg, size_t nameLength) {
    // With "--output=a=b" and a name length of 8 this gives "a=b". Otherwise the next argument is
    // taken whatever it looks like, so "-o -s" names an output file "-s".
    if (arg.size() > nameLength && arg[nameLength] == '=') return arg.substr(nameLength + 1);
    if (i_ + 1 < args_.size()) return args_[++i_];
    Fail(arg + " needs a value");
    return std::nullopt;
  }

  // An empty field means "not given yet", which is why an empty value is refused: it would hide a
  // repetition and look like a missing option. No value means that Value has already reported the
  // error.
  void Once(std::string& field, const std::string& option, std::optional<std::string> value) {
    if (!value) return;
    if (!field.empty())
      Fail(option + " given twice");
    else if (value->empty())
      Fail(option + " needs a non-empty value");
    else
      field = *value;
  }

  void Option(const std::string& a) {
    std::string name = a.substr(0, a.find('='));
    // Compares the whole argument, not the name, so "--tsv=1" ends up as an unknown option.
    if (a == "--tsv") {
      opts().Tsv = true;
      used_.Tsv = true;
    } else if (name == "-s" || name == "--syntax") {
      Once(opts().SyntaxFile, "-s", Value(a, name.size()));
      used_.Syntax = true;
    } else if (name == "-o" || name == "--output") {
      Once(opts().OutputFile, "-o", Value(a, name.size()));
      used_.Output = true;
    } else if (name == "--set") {
      used_.Set = true;
      std::optional<std::string> v = Value(a, name.size());
      if (!v) return;
      // Splits at the first '=', so "OverflowMark=a=b" sets the mark to "a=b". Repeated --set
      // options apply in order, and the last one for a setting holds.
      size_t eq = v->find('=');
      std::string error;
      if (eq == std::string::npos)
        Fail("--set takes NAME=VALUE, not '" + *v + "'");
      else if (!SetSettingByName(opts().Settings, std::string_view(*v).substr(0, eq),
                                 std::string_view(*v).substr(eq + 1), error))
        Fail(error);
    } else {
      Fail("unknown option '" + a + "'");
    }
  }

  void Check(bool seenCommand) {
    if (help_) {
      opts().Command = TCliCommand::Help;
      return;
    }
    if (version_) {
      opts().Command = TCliCommand::Version;
      return;
    }
    if (!seenCommand) {
      Fail("no command given (see --help)");
      return;
    }
    // Options that do not apply are reported before missing ones, and file counts come last.
    TCommandShape shape = ShapeOf(opts().Command);
    std::string of = std::string(" does not apply to ") + shape.Name;
    if (used_.Syntax && !shape.Syntax) return Fail("-s" + of);
    if (used_.Output && !shape.Output) return Fail("-o" + of);
    if (used_.Set && !shape.Set) return Fail("--set" + of);
    if (used_.Tsv && !shape.Tsv) return Fail("--tsv" + of);
    if (shape.Syntax && opts().SyntaxFile.empty())
      return Fail(std::string(shape.Name) + " needs a syntax file (-s FILE.sss)");
    // The shape only allows -o; these two commands also demand it, while syntax dump and reindent
    // fall back to standard output.
    if (opts().Command == TCliCommand::SyntaxCompile && opts().OutputFile.empty())
      return Fail("syntax compile needs an output file (-o OUT.sss)");
    if (opts().Command == TCliCommand::Image && opts().OutputFile.empty())
      return Fail("image needs an output file (-o OUT.sve)");
    size_t n = opts().Files.size();
    if (n < shape.MinFiles) return Fail(std::string(shape.Name) + " needs a file name");
    // The wording relies on each finite maximum in ShapeOf being 1.
    if (n > shape.MaxFiles)
      return Fail(std::string(shape.Name) + " takes one file name, not " + std::to_string(n));
  }

  // Held by reference, so the caller's vector must outlive the parser.
  const std::vector<std::string>& args_;
  size_t i_ = 0;
  TCliArgs result_;
  bool help_ = false, version_ = false;
  // Records that an option was given, which the values cannot always show: --set with a default
  // value leaves Settings unchanged.
  struct {
    bool Syntax = false, Output = false, Set = false, Tsv = false;
  } used_;
};

}  // namespace

TCliArgs ParseCliArgs(const std::vector<std::string>& args) {
  return TArgParser(args).Run();
}

bool SetSettingByName(TSettings& settings, std::string_view name, std::string_view value,
                      std::string& error) {
  for (const TFlagSetting& s : kFlagSettings) {
    if (!EqualsNoCase(name, s.Name)) continue;
    // Nothing but "0" and "1" passes; on a refusal the setting keeps its value.
    if (value != "0" && value != "1") {
      error = std::string(s.Name) + " takes 0 or 1, not '" + std::string(value) + "'";
      return false;
    }
    settings.*s.Field = value == "1";
    return true;
  }
  // The decoded bytes are stored without a check here, and an empty LineBreakChars still counts as
  // a chosen line break.
  for (const TBytesSetting& s : kHexSettings) {
    if (!EqualsNoCase(name, s.Name)) continue;
    settings.*s.Field = ReadHexSetting(value);
    // As in the options dialog: a line break given is written instead of the file's own.
    if (s.Field == &TSettings::LineBreakChars) settings.LineBreakChosen = true;
    return true;
  }
  if (EqualsNoCase(name, "OverflowMark")) {
    settings.OverflowMark = std::string(value);
    return true;
  }
  error = "unknown setting '" + std::string(name) + "'";
  return false;
}
