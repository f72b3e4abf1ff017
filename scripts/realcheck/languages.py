"""The languages realcheck measures: where their real files come from (Debian packages) and how
their meaning is read (the language's own tool where one fits, else a token list).

A checker's meanings(paths, like) gives, for each path, (items, None) or (None, reason); items
are (kind, text, line) tuples, and two files mean the same when their items agree in kind and
text. like, when given, names for each path the real file it was written from, for checkers that
must read both the same way.
"""

import os
import re
import subprocess
import tarfile

import lexers
import markup

HERE = os.path.dirname(os.path.abspath(__file__))


class PythonChecker:
    def __init__(self, read, describe):
        self.read = read
        self.describe = describe

    def prepare(self, work):
        pass

    def meanings(self, paths, like=None):
        out = []
        for path in paths:
            try:
                with open(path, "rb") as f:
                    data = f.read()
                out.append((self.read(data), None))
            except (lexers.LexError, markup.MarkupError) as e:
                out.append((None, str(e)))
            except Exception as e:  # a checker's own fault must not end the run
                out.append((None, "%s: %s" % (type(e).__name__, e)))
        return out


def _text(lexer):
    return lambda data: lexer(data.decode("latin-1"))


class BatchToolChecker:
    """A tool that reads file names on standard input and answers with FILE/items/END blocks."""

    def __init__(self, describe):
        self.describe = describe
        self.command = None

    def meanings(self, paths, like=None):
        if not paths:
            return []
        run = subprocess.run(
            self.command,
            input="".join(p + "\n" for p in paths).encode(),
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            env=dict(os.environ, LC_ALL="C.UTF-8"),
        )
        results = {}
        current, items = None, []
        for raw in run.stdout.decode("latin-1").split("\n"):
            if raw.startswith("FILE\t"):
                current, items = raw[5:], []
            elif raw == "END":
                results[current] = (items, None)
            elif raw.startswith("ERROR\t"):
                results[current] = (None, raw[6:])
            elif raw and current is not None:
                line, _, rest = raw.partition("\t")
                kind, _, text = rest.partition("\t") if self.kinds else ("form", "", rest)
                items.append((kind, text, int(line) if line.isdigit() else 0))
        stderr = run.stderr.decode("latin-1").strip().splitlines()
        return [
            results.get(p, (None, "no answer from the checker: " + (stderr[-1] if stderr else "")))
            for p in paths
        ]


class GoChecker(BatchToolChecker):
    kinds = True

    def prepare(self, work):
        tool = os.path.join(work, "tools", "gotokens")
        source = os.path.join(HERE, "gotokens.go")
        if not os.path.exists(tool) or os.path.getmtime(tool) < os.path.getmtime(source):
            os.makedirs(os.path.dirname(tool), exist_ok=True)
            subprocess.run(["go", "build", "-o", tool, source], check=True,
                           env=dict(os.environ, GO111MODULE="off"))
        self.command = [tool]


class LispChecker(BatchToolChecker):
    kinds = False

    def prepare(self, work):
        self.command = ["guile", "--no-auto-compile", "-s", os.path.join(HERE, "lispforms.scm")]


class ShellChecker:
    """bash --pretty-print: the commands as bash parsed them, printed in its own layout, with
    words, quotes and here-documents as they stand."""

    describe = "bash --pretty-print (the parsed commands), compared line by line"

    def prepare(self, work):
        pass

    def meanings(self, paths, like=None):
        out = []
        for path in paths:
            run = subprocess.run(["bash", "--pretty-print", path], stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, env=dict(os.environ, LC_ALL="C"))
            if run.returncode != 0:
                reason = run.stderr.decode("latin-1").strip().splitlines()
                out.append((None, reason[0] if reason else "exit %d" % run.returncode))
                continue
            lines = run.stdout.decode("latin-1").split("\n")
            out.append(([("line", l, i + 1) for i, l in enumerate(lines) if l.strip()], None))
        return out


class LuaChecker:
    """luac -l -l: the compiled functions (instructions, constants, locals, upvalues) with line
    numbers and addresses left out. Each real file is compiled by the first luac that takes it;
    what was written from it goes through the same one."""

    describe = "luac -p -l -l listing (no line numbers or addresses), compared line by line"
    versions = ["luac5.3", "luac5.4"]

    def __init__(self):
        self.chosen = {}

    def prepare(self, work):
        pass

    @staticmethod
    def _listing(tool, path):
        run = subprocess.run([tool, "-p", "-l", "-l", path], stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE)
        if run.returncode != 0:
            reason = run.stderr.decode("latin-1").strip().splitlines()
            return None, (reason[0] if reason else "exit %d" % run.returncode)
        items = []
        for line in run.stdout.decode("latin-1").split("\n"):
            line = re.sub(r"0x[0-9a-fA-F]+", "0x", line)
            line = re.sub(r"<[^<>]*:\d+,\d+>", "<>", line)
            line = re.sub(r"^\t(\d+)\t\[\d+\]", r"\t\1", line)
            if line.strip():
                items.append(("listing", line, 0))
        return items, None

    def meanings(self, paths, like=None):
        out = []
        for i, path in enumerate(paths):
            origin = like[i] if like else path
            tools = [self.chosen[origin]] if origin in self.chosen else self.versions
            result = (None, "no luac")
            for tool in tools:
                result = self._listing(tool, path)
                if result[0] is not None:
                    self.chosen.setdefault(origin, tool)
                    break
            out.append(result)
        return out


class Language:
    def __init__(self, name, syntax, packages, roots, extensions, checker, describe_files,
                 accept=None, exclude=None, unpack=None):
        self.name = name
        self.syntax = syntax
        self.packages = packages
        self.roots = roots
        self.extensions = extensions
        self.checker = checker
        self.describe_files = describe_files
        self.accept = accept  # extra test of a candidate path (a script's first line)
        self.exclude = exclude  # regex of paths left out
        self.unpack = unpack  # makes the roots from a packaged archive first

    def candidates(self, work):
        roots = self.unpack(work) if self.unpack else self.roots
        # Only files of the packages (roots like /usr/share hold others' too), so that the sample
        # does not change with whatever else the machine has installed.
        owned = None if self.unpack else _package_files(self.packages)
        seen, found = set(), []
        for root in roots:
            for folder, dirs, files in os.walk(root):
                dirs.sort()
                for name in sorted(files):
                    path = os.path.join(folder, name)
                    if os.path.islink(path) or not os.path.isfile(path):
                        continue
                    if self.extensions and not name.endswith(self.extensions):
                        continue
                    if self.exclude and re.search(self.exclude, path):
                        continue
                    real = os.path.realpath(path)
                    if real in seen or (owned is not None and real not in owned):
                        continue
                    if self.accept and not self.accept(path):
                        continue
                    seen.add(real)
                    found.append(path)
        return found


def _package_files(packages):
    """The files of the packages, by their real paths (a merged /usr makes /bin/x /usr/bin/x)."""
    listing = subprocess.run(["dpkg", "-L"] + packages, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL).stdout.decode("latin-1")
    return {os.path.realpath(p) for p in listing.split("\n") if p.startswith("/")}


_SHEBANG = re.compile(rb"#![ \t]*/(?:usr/)?bin/(?:env[ \t]+)?(?:ba|da)?sh\b")


def _shell_script(path):
    if "/bash-completion/" in path:
        return True
    try:
        with open(path, "rb") as f:
            return bool(_SHEBANG.match(f.read(64)))
    except OSError:
        return False


LINUX_TAR = "/usr/src/linux-source-6.1.tar.xz"
LINUX_PARTS = ["kernel", "lib", "mm", "fs/ext4", "net/ipv4", "drivers/net/ethernet/intel",
               "include/linux", "sound/core"]


def _unpack_linux(work):
    """C sources: a few folders of the kernel's source (C with macros of every kind), unpacked
    once from the packaged archive."""
    target = os.path.join(work, "src", "linux")
    done = os.path.join(target, ".unpacked")
    if not os.path.exists(done):
        os.makedirs(target, exist_ok=True)
        wanted = tuple("linux-source-6.1/%s/" % p for p in LINUX_PARTS)
        with tarfile.open(LINUX_TAR) as tar:
            members = [m for m in tar if m.isfile() and m.name.startswith(wanted)
                       and m.name.endswith((".c", ".h"))]
            tar.extractall(target, members)
        open(done, "w").close()
    return [os.path.join(target, "linux-source-6.1", p) for p in LINUX_PARTS]


LANGUAGES = [
    Language("c", "c", ["linux-source-6.1"], [], (".c", ".h"),
             PythonChecker(_text(lexers.c_tokens),
                           "tokens; preprocessor lines end in a line-end token"),
             "folders of the kernel source in linux-source-6.1", unpack=_unpack_linux),
    Language("go", "go", ["golang-go", "golang-1.19-src"], ["/usr/share/go-1.19/src"], (".go",),
             GoChecker("go/parser must parse; go/scanner tokens (semicolons inserted or not) "
                       "and go/parser comment groups"),
             "the Go 1.19 standard library (golang-1.19-src), without testdata",
             exclude=r"/testdata/"),
    Language("rust", "rust", ["rust-src"], ["/usr/src/rustc-1.63.0/library"], (".rs",),
             PythonChecker(_text(lexers.rust_tokens), "tokens; nested block comments"),
             "the Rust 1.63 standard library (rust-src)"),
    Language("lua", "lua", ["nmap-common", "lua5.3", "lua5.4"],
             ["/usr/share/nmap/scripts", "/usr/share/nmap/nselib"], (".nse", ".lua"),
             LuaChecker(), "nmap's scripts and libraries (nmap-common)"),
    Language("sh", "sh", ["bash-completion", "gzip", "bzip2", "xz-utils", "debianutils",
                          "gettext", "autoconf", "ca-certificates", "dpkg", "init-system-helpers"],
             ["/usr/share/bash-completion/completions", "/usr/bin", "/usr/sbin"], None,
             ShellChecker(), "bash completions (bash-completion) and the sh/bash scripts of "
             "gzip, xz-utils, autoconf ...", accept=_shell_script),
    Language("sql", "sql", ["postgresql-15"], ["/usr/share/postgresql/15/extension"], (".sql",),
             PythonChecker(_text(lexers.sql_tokens),
                           "tokens; psql commands to their line end; dollar-quoted bodies "
                           "by their tokens"),
             "PostgreSQL 15 extension scripts (postgresql-15)"),
    Language("pascal", "pascal", ["fpc-source-3.2.2"], ["/usr/share/fpcsrc/3.2.2"],
             (".pas", ".pp", ".inc", ".lpr", ".dpr"),
             PythonChecker(_text(lexers.pascal_tokens),
                           "tokens; words without letter case; {$...} directives"),
             "Free Pascal 3.2.2 sources (fpc-source-3.2.2)"),
    Language("lisp", "lisp", ["guile-3.0", "guile-3.0-libs"], ["/usr/share/guile/3.0"], (".scm",),
             LispChecker("guile's reader: every top-level form as write prints it"),
             "Guile 3.0's Scheme modules (guile-3.0-libs)"),
    Language("xml", "xml", ["shared-mime-info", "gsettings-desktop-schemas", "docbook-xsl",
                            "iso-codes", "xkb-data", "gdb"], ["/usr/share"],
             (".xml", ".xsl", ".xsd"),
             PythonChecker(markup.xml_items, "expat events; text with blanks collapsed"),
             "XML of DocBook XSL, shared-mime-info, GSettings schemas, xkb-data, gdb ...",
             exclude=r"^/usr/share/(?:doc|help)/"),
    Language("html", "html", ["postgresql-doc-15"], ["/usr/share/doc"], (".html", ".htm"),
             PythonChecker(markup.html_items, "html.parser events; white space as shown"),
             "HTML of PostgreSQL 15's manual (postgresql-doc-15)"),
    Language("json", "json", ["python3-botocore", "node-mdn-data", "iso-codes", "cmake-data"],
             ["/usr/share", "/usr/lib/python3/dist-packages/botocore"], (".json",),
             PythonChecker(markup.json_items, "json.loads: the parsed value, keys in order"),
             "JSON of botocore's service models, MDN data, iso-codes, CMake ..."),
]

BY_NAME = {lang.name: lang for lang in LANGUAGES}
