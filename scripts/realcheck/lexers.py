"""Token streams for languages without a checking tool at hand.

Each lexer takes a source as text (bytes decoded as Latin-1, so every byte is one character) and
returns a list of (kind, text, line) items. Two sources mean the same when their lists agree in
kind and text: blanks between tokens drop out, strings keep every byte, comments keep their text
apart from the blanks at each of their lines' ends (the indentation a re-indent is there to
change), and a line end stays an item where the language reads it (a preprocessor line, a psql
command). Brackets are tokens of their own; other punctuation is taken in runs, so that "->"
and "- >" differ.
"""

import bisect
import re


class LexError(Exception):
    pass


def universal_newlines(text):
    """CR LF and lone CR read as LF, as the compilers of these languages read them."""
    return text.replace("\r\n", "\n").replace("\r", "\n")


def comment_text(text):
    return "\n".join(line.strip() for line in text.split("\n"))


_COMMENT_ENDS = re.compile(r"/\*|\*/")


def _nested_comment_end(text, pos, end, line):
    """The end of the block comment opening at pos, where comments nest."""
    depth = 0
    while True:
        nxt = _COMMENT_ENDS.search(text, pos, end)
        if not nxt:
            raise LexError("line %d: unterminated block comment" % line)
        depth += 1 if nxt.group() == "/*" else -1
        pos = nxt.end()
        if depth == 0:
            return pos


class _Lines:
    """Line numbers of offsets, 1-based."""

    def __init__(self, text):
        self.starts = [m.end() for m in re.finditer("\n", text)]

    def __call__(self, offset):
        return bisect.bisect_right(self.starts, offset) + 1


# --- C, C++ and their kin -------------------------------------------------------------------

_C_TOKEN = re.compile(
    r"""
    (?P<space>[ \t\f\v]+)
  | (?P<newline>\n)
  | (?P<line_comment>//[^\n]*)
  | (?P<block_comment>/\*.*?\*/)
  | (?P<raw_string>(?:u8|u|U|L)?R"(?P<delim>[^ ()\\\t\n]{0,16})\(.*?\)(?P=delim)")
  | (?P<string>(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*")
  | (?P<char>(?:u8|u|U|L)?'(?:\\.|[^'\\\n])*')
  | (?P<number>\.?[0-9](?:[eEpP][+-]|[0-9A-Za-z_.'])*)
  | (?P<word>[A-Za-z_$\x80-\xff][A-Za-z0-9_$\x80-\xff]*)
  | (?P<bracket>[()\[\]{},;])
  | (?P<punct>(?:(?!//|/\*)[!%&*+\-./:<=>?^|~#@`\\])+)
  | (?P<other>.)
    """,
    re.VERBOSE | re.DOTALL,
)


def c_tokens(text):
    """C and C++: a preprocessor line ends in an "eol" item, as the preprocessor reads it;
    backslash-newline joins lines first."""
    text = universal_newlines(text)
    # Line splices go first (and blanks before the line end with them, as compilers allow);
    # their places are kept for line numbers.
    spliced, splices, last = [], [], 0
    for m in re.finditer(r"\\[ \t]*\n", text):
        spliced.append(text[last : m.start()])
        splices.append(sum(len(p) for p in spliced))
        last = m.end()
    spliced.append(text[last:])
    text = "".join(spliced)
    lines = _Lines(text)

    def line_of(offset):
        return lines(offset) + bisect.bisect_right(splices, offset)

    out = []
    directive = False
    at_line_start = True
    pos = 0
    while pos < len(text):
        m = _C_TOKEN.match(text, pos)
        kind, value = m.lastgroup, m.group()
        if kind == "raw_string":
            kind = "string"
        if kind == "newline":
            if directive:
                out.append(("eol", "", line_of(pos)))
            directive = False
            at_line_start = True
        elif kind == "space":
            pass
        elif kind in ("line_comment", "block_comment"):
            out.append(("comment", comment_text(value), line_of(pos)))
        else:
            if at_line_start and value.startswith("#"):
                directive = True
                out.append(("directive", value, line_of(pos)))
            else:
                out.append((kind, value, line_of(pos)))
            at_line_start = False
        pos = m.end()
    if directive:
        out.append(("eol", "", line_of(pos)))
    return out


# --- Rust -------------------------------------------------------------------------------------

_RUST_TOKEN = re.compile(
    r"""
    (?P<space>\s+)
  | (?P<line_comment>//[^\n]*)
  | (?P<block_open>/\*)
  | (?P<raw_string>b?r(?P<hashes>\#*)".*?"(?P=hashes))
  | (?P<string>b?"(?:\\.|[^"\\])*")
  | (?P<char>b?'(?:\\(?:x[0-9a-fA-F]{2}|u\{[0-9a-fA-F_]*\}|.)|[^\\'\n])')
  | (?P<lifetime>'[A-Za-z_\x80-\xff][A-Za-z0-9_\x80-\xff]*)
  | (?P<number>[0-9][0-9A-Za-z_]*(?:\.[0-9][0-9A-Za-z_]*)?)
  | (?P<word>(?:r\#)?[A-Za-z_\x80-\xff][A-Za-z0-9_\x80-\xff]*)
  | (?P<bracket>[()\[\]{},;])
  | (?P<punct>(?:(?!//|/\*)[!%&*+\-./:<=>?^|~#@$\\])+)
  | (?P<other>.)
    """,
    re.VERBOSE | re.DOTALL,
)


def rust_tokens(text):
    """Rust: block comments nest; strings may span lines and keep every byte."""
    text = universal_newlines(text)
    lines = _Lines(text)
    out = []
    pos = 0
    while pos < len(text):
        m = _RUST_TOKEN.match(text, pos)
        kind = m.lastgroup
        if kind == "block_open":
            end = _nested_comment_end(text, pos, len(text), lines(pos))
            out.append(("comment", comment_text(text[pos:end]), lines(pos)))
            pos = end
            continue
        value = m.group()
        if kind == "raw_string":
            kind = "string"
        elif kind == "string":
            # A backslash at a line end skips the line break and the blanks after it.
            value = re.sub(r"\\(\n\s*|.)", lambda e: "" if e.group(1)[0] == "\n" else e.group(),
                           value, flags=re.DOTALL)
        if kind == "line_comment":
            out.append(("comment", value.strip(), lines(pos)))
        elif kind != "space":
            out.append((kind, value, lines(pos)))
        pos = m.end()
    return out


# --- Pascal -----------------------------------------------------------------------------------

_PASCAL_TOKEN = re.compile(
    r"""
    (?P<space>\s+)
  | (?P<directive>\{\$[^}]*\})
  | (?P<brace_comment>\{[^}]*\})
  | (?P<paren_comment>\(\*.*?\*\))
  | (?P<line_comment>//[^\n]*)
  | (?P<string>'(?:''|[^'\n])*')
  | (?P<char_code>\#(?:\$[0-9A-Fa-f]+|[0-9]+))
  | (?P<number>\$[0-9A-Fa-f]+|&[0-7]+|%[01]+|[0-9]+(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?)
  | (?P<word>&?[A-Za-z_\x80-\xff][A-Za-z0-9_\x80-\xff]*)
  | (?P<bracket>[()\[\],;])
  | (?P<punct>(?:(?!//|\(\*|\{)[:=<>+\-*/.@^])+)
  | (?P<other>.)
    """,
    re.VERBOSE | re.DOTALL,
)


def pascal_tokens(text):
    """Pascal and Object Pascal: words compare without letter case, as the compiler reads
    them; compiler directives ({$...}) compare like comments but count as code."""
    text = universal_newlines(text)
    lines = _Lines(text)
    out = []
    pos = 0
    while pos < len(text):
        m = _PASCAL_TOKEN.match(text, pos)
        kind, value = m.lastgroup, m.group()
        if kind in ("brace_comment", "paren_comment", "line_comment"):
            out.append(("comment", comment_text(value), lines(pos)))
        elif kind == "directive":
            out.append(("directive", comment_text(value).lower(), lines(pos)))
        elif kind == "word":
            out.append((kind, value.lower(), lines(pos)))
        elif kind == "other" and value in "{'":
            raise LexError("line %d: unterminated %s" % (lines(pos), "comment" if value == "{" else "string"))
        elif kind != "space":
            out.append((kind, value, lines(pos)))
        pos = m.end()
    return out


# --- SQL (PostgreSQL) -------------------------------------------------------------------------

_SQL_TOKEN = re.compile(
    r"""
    (?P<newline>\n)
  | (?P<space>[ \t\f\v]+)
  | (?P<line_comment>--[^\n]*)
  | (?P<block_open>/\*)
  | (?P<dollar>\$(?P<tag>[A-Za-z_\x80-\xff][A-Za-z0-9_\x80-\xff]*)?\$)
  | (?P<estring>[Ee]'(?:''|\\.|[^'\\])*')
  | (?P<string>(?:[BbXxNn]|[Uu]&)?'(?:''|[^'])*')
  | (?P<quoted>(?:[Uu]&)?"(?:""|[^"])*")
  | (?P<param>\$[0-9]+)
  | (?P<number>[0-9]+(?:\.[0-9]*)?(?:[eE][+-]?[0-9]+)?|\.[0-9]+(?:[eE][+-]?[0-9]+)?)
  | (?P<word>[A-Za-z_\x80-\xff][A-Za-z0-9_$\x80-\xff]*)
  | (?P<bracket>[()\[\],;])
  | (?P<punct>(?:(?!--|/\*)[+\-*/<>=~!@\#%^&|`?:.])+)
  | (?P<meta>\\)
  | (?P<other>.)
    """,
    re.VERBOSE | re.DOTALL,
)


def _sql_into(text, base_line, out, lines, start=0, end=None):
    end = len(text) if end is None else end
    pos = start
    at_line_start = True
    while pos < end:
        m = _SQL_TOKEN.match(text, pos, end)
        kind, value = m.lastgroup, m.group()
        line = lines(pos) + base_line
        if kind == "newline":
            at_line_start = True
            pos = m.end()
            continue
        if kind == "space":
            pos = m.end()
            continue
        if kind == "block_open":
            stop = _nested_comment_end(text, pos, end, line)
            out.append(("comment", comment_text(text[pos:stop]), line))
            pos = stop
            continue
        if kind == "dollar":
            # A dollar-quoted body is code (a function's) read again by its language: its tokens
            # are compared, not its layout.
            close = text.find(value, m.end(), end)
            if close < 0:
                raise LexError("line %d: unterminated %s quote" % (line, value))
            out.append(("dollar", value, line))
            _sql_into(text, base_line, out, lines, m.end(), close)
            out.append(("dollar", value, lines(close) + base_line))
            pos = close + len(value)
            at_line_start = False
            continue
        if kind == "meta" and at_line_start:
            # A psql command runs to the end of its line.
            stop = text.find("\n", pos, end)
            stop = end if stop < 0 else stop
            out.append(("psql", " ".join(text[pos:stop].split()), line))
            pos = stop
            continue
        if kind == "line_comment":
            out.append(("comment", value.strip(), line))
        elif kind == "word":
            out.append((kind, value.lower(), line))
        elif kind == "other" and value in "'\"":
            raise LexError("line %d: unterminated quote" % line)
        else:
            out.append((kind, value, line))
        at_line_start = False
        pos = m.end()


def sql_tokens(text):
    """PostgreSQL scripts as psql reads them: words without letter case, psql commands up to
    their line end, dollar-quoted bodies by their tokens."""
    text = universal_newlines(text)
    out = []
    _sql_into(text, 0, out, _Lines(text))
    return out
