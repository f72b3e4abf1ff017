#!/usr/bin/env python3
"""realcheck: writes real files of each shipped language back through `ramulix-cli reindent`
and tells which of them still mean what they meant.

For each language it installs the Debian packages that hold its files and its checking tool,
takes a fixed, seeded sample of files of mixed sizes that the checker reads without error,
writes each back with the shipped syntax under each settings run, and compares what the
real file and the written one mean. It prints a table per run; the first difference of each
changed file goes to a log, and the written file is kept beside it.
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import languages  # noqa: E402

# Settings runs: the --set options of each. "probe" is four blanks a level, no zero indent and
# LF line ends; "default" is the start-up settings.
RUNS = {
    "probe": ["--set", "IndentChars=20202020", "--set", "ZeroIndentChars=", "--set",
              "LineBreakChars=0A"],
    "default": [],
}
RUN_TITLES = {
    "probe": "LF, four blanks a level, no zero indent",
    "default": "the start-up settings",
}


def ensure_packages(packages, install):
    missing = []
    for p in packages:
        r = subprocess.run(["dpkg-query", "-W", "-f=${Status}", p], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
        if b"install ok installed" not in r.stdout:
            missing.append(p)
    if not missing:
        return True
    if not install:
        print("missing packages: %s (run without --no-install)" % " ".join(missing))
        return False
    print("installing %s" % " ".join(missing), flush=True)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    apt = sudo + ["apt-get", "-o", "DPkg::Lock::Timeout=900"]
    install = apt + ["install", "-y", "--no-install-recommends"] + missing
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    if subprocess.run(install, env=env).returncode == 0:
        return True
    # A fresh machine has no package lists yet.
    subprocess.run(apt + ["update"], env=env)
    return subprocess.run(install, env=env).returncode == 0


def sample(lang, candidates, count, seed, max_size):
    """count files that the checker reads, a quarter from each quarter of the candidates by
    size (topped up from the others where a quarter runs short), chosen by a generator seeded
    with the seed and the language's name, so that the same packages give the same sample."""
    sized = []
    for path in candidates:
        size = os.path.getsize(path)
        if 0 < size <= max_size:
            sized.append((size, path))
    sized.sort()
    rng = random.Random("%s:%s" % (seed, lang.name))
    buckets = [sized[i * len(sized) // 4 : (i + 1) * len(sized) // 4] for i in range(4)]
    for b in buckets:
        rng.shuffle(b)
    chosen, meanings, skipped = [], {}, 0
    quotas = [count // 4 + (1 if i < count % 4 else 0) for i in range(4)]
    taken = [0] * 4
    while True:
        progress = False
        for i in range(4):
            want = quotas[i] - taken[i]
            if want <= 0 or not buckets[i]:
                continue
            paths, buckets[i] = [p for _, p in buckets[i][:want]], buckets[i][want:]
            for path, (items, _) in zip(paths, lang.checker.meanings(paths)):
                if items is None:
                    skipped += 1
                else:
                    chosen.append(path)
                    meanings[path] = items
                    taken[i] += 1
            progress = True
        if progress:
            continue
        # A quarter that ran out hands what it still owes to the others that have files left.
        owed = sum(quotas[i] - taken[i] for i in range(4) if not buckets[i])
        left = [i for i in range(4) if buckets[i]]
        if owed <= 0 or not left:
            break
        for i in range(4):
            if not buckets[i]:
                quotas[i] = taken[i]
        for k in range(owed):
            quotas[left[k % len(left)]] += 1
    chosen.sort(key=lambda p: (os.path.getsize(p), p))
    return chosen, meanings, skipped


# Item kinds that hold comments: a file whose items differ in these alone changed in its
# comments only (a blank line dropped from a comment, comment groups of Go joined).
COMMENT_KINDS = {"comment", "COMMENTS"}


def without_comments(items):
    return [i[:2] for i in items if i[0] not in COMMENT_KINDS]


def first_difference(a, b):
    for i in range(max(len(a), len(b))):
        x = a[i] if i < len(a) else None
        y = b[i] if i < len(b) else None
        if x is None or y is None or x[:2] != y[:2]:
            return i, x, y
    return None


def show(item):
    if item is None:
        return "(the end)"
    kind, text, line = item
    text = text if len(text) <= 160 else text[:157] + "..."
    return "line %d: %s %r" % (line, kind, text)


def reindent(cli, syntax, settings, source, target):
    """Runs the tool; returns (exit status, standard error, CPU seconds)."""
    with open(target + ".err", "w+b") as err:
        p = subprocess.Popen([cli, "reindent", "-s", syntax] + settings + [source, "-o", target],
                             stdout=subprocess.DEVNULL, stderr=err)
        _, status, usage = os.wait4(p.pid, 0)
        p.returncode = os.waitstatus_to_exitcode(status)
        err.seek(0)
        message = err.read().decode("latin-1").strip()
    os.unlink(target + ".err")
    return p.returncode, message, usage.ru_utime + usage.ru_stime


def check_language(lang, args, runs):
    print("== %s: %s" % (lang.name, lang.describe_files), flush=True)
    if not ensure_packages(lang.packages, args.install):
        return None
    lang.checker.prepare(args.out)
    files, source_items, skipped = sample(lang, lang.candidates(args.out), args.files,
                                          args.seed, args.max_size)
    syntax = os.path.join(args.build, "syntaxes", lang.syntax + ".sss")
    cli = os.path.join(args.build, "ramulix-cli")
    rows = {}
    for run in runs:
        folder = os.path.join(args.out, run, lang.name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        written, failures, cpu, wall, size = [], {}, 0.0, 0.0, 0
        for n, path in enumerate(files):
            target = os.path.join(folder, "%03d-%s" % (n, os.path.basename(path)))
            start = time.monotonic()
            code, message, seconds = reindent(cli, syntax, RUNS[run], path, target)
            wall += time.monotonic() - start
            cpu += seconds
            size += os.path.getsize(path)
            if code != 0:
                failures[path] = "ramulix-cli failed (exit %d): %s" % (code, message)
            written.append(target)
        results = lang.checker.meanings(written, like=files)
        changed, comments_only = [], 0
        for path, target, (items, error) in zip(files, written, results):
            if path in failures:
                changed.append((path, target, failures[path]))
            elif items is None:
                changed.append((path, target, "the written file does not read: " + error))
            else:
                diff = first_difference(source_items[path], items)
                if diff:
                    i, x, y = diff
                    only = without_comments(source_items[path]) == without_comments(items)
                    comments_only += only
                    changed.append((path, target, "item %d: source %s; written %s%s" %
                                    (i, show(x), show(y), " (comments only)" if only else "")))
                else:
                    os.unlink(target)
        log = os.path.join(args.out, run, lang.name + ".log")
        with open(log, "w", encoding="utf-8", errors="backslashreplace") as f:
            f.write("# %s, run %s (%s): %d files, %d changed\n" %
                    (lang.name, run, RUN_TITLES[run], len(files), len(changed)))
            f.write("# files: %s\n# meaning: %s\n" % (lang.describe_files, lang.checker.describe))
            for path, target, why in changed:
                f.write("%s\n    %s\n    written: %s\n" % (path, why, target))
        rows[run] = dict(files=len(files), unchanged=len(files) - len(changed),
                         changed=len(changed), comments=comments_only, mb=size / 1e6,
                         speed=size / 1e6 / cpu if cpu else 0.0,
                         wallspeed=size / 1e6 / wall if wall else 0.0, skipped=skipped)
        print("   %-8s %s" % (run, format_row(lang.name, rows[run])), flush=True)
    return rows


HEADER = "%-7s %6s %10s %8s %14s %7s %9s %10s" % (
    "lang", "files", "unchanged", "changed", "comments only", "MB", "MB/s cpu", "MB/s wall")


def format_row(name, r):
    return "%-7s %6d %10d %8d %14d %7.2f %9.2f %10.2f" % (
        name, r["files"], r["unchanged"], r["changed"], r["comments"], r["mb"], r["speed"],
        r["wallspeed"])


def selftest():
    import selftest as t

    return t.main()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("langs", nargs="*", help="languages (all when none): " +
                        " ".join(l.name for l in languages.LANGUAGES))
    parser.add_argument("--build", default="build", help="build folder with ramulix-cli")
    parser.add_argument("--out", help="where logs and changed files go (BUILD/realcheck)")
    parser.add_argument("--files", type=int, default=100, help="files per language")
    parser.add_argument("--seed", default="32", help="seed of the sample")
    parser.add_argument("--runs", default="probe,default", help="settings runs: probe,default")
    parser.add_argument("--max-size", type=int, default=1 << 20, help="largest file in bytes")
    parser.add_argument("--no-install", dest="install", action="store_false",
                        help="do not install missing packages")
    parser.add_argument("--selftest", action="store_true", help="check the checkers only")
    args = parser.parse_args()
    if args.selftest:
        return selftest()
    args.out = os.path.abspath(args.out or os.path.join(args.build, "realcheck"))
    args.build = os.path.abspath(args.build)
    unknown = [l for l in args.langs if l not in languages.BY_NAME]
    runs = [r for r in args.runs.split(",") if r]
    if unknown or any(r not in RUNS for r in runs):
        parser.error("unknown language or run: %s" % " ".join(unknown + runs))
    chosen = [languages.BY_NAME[l] for l in args.langs] or languages.LANGUAGES
    os.makedirs(args.out, exist_ok=True)
    table = {}
    for lang in chosen:
        rows = check_language(lang, args, runs)
        if rows:
            table[lang.name] = rows
    lines = []
    for run in runs:
        lines.append("")
        lines.append("run %s (%s); changed: the meaning differs (\"comments only\": of those, "
                     "the ones that differ in comments alone); MB/s: the input's size over "
                     "ramulix-cli's CPU (and wall) time, start-up included" % (run, RUN_TITLES[run]))
        lines.append(HEADER)
        for name, rows in table.items():
            lines.append(format_row(name, rows[run]))
        lines.append("logs: %s/%s/<lang>.log" % (args.out, run))
    print("\n".join(lines))
    with open(os.path.join(args.out, "summary.txt"), "w") as f:
        f.write("\n".join(lines[1:]) + "\n")
    return 0 if len(table) == len(chosen) else 1


if __name__ == "__main__":
    sys.exit(main())
