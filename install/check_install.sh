#!/usr/bin/env bash
# Installs a build into a scratch DESTDIR under the prefix /usr, as the package does, and checks
# what lands there: the file list, the installed ramulix-cli on an installed sample with an
# installed syntax, and each desktop file with the validator made for its kind.
# Usage: check_install.sh BUILD_DIR SCRATCH_DIR DATA_FROM_PROGRAM
set -euo pipefail
build=$1 scratch=$2 data_from_program=$3
src=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$scratch"
mkdir -p "$scratch"
dest=$scratch/root
root=$dest/usr
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

DESTDIR=$dest cmake --install "$build" --prefix /usr >"$scratch/install.log"

# Every file that should be there and nothing else (test programs, outlines, build leftovers).
{
  printf '%s\n' bin/ramulix bin/ramulix-cli share/ramulix/Ramulix.hlp \
    share/applications/ramulix.desktop share/mime/packages/ramulix.xml \
    share/metainfo/ramulix.metainfo.xml share/man/man1/ramulix.1 share/man/man1/ramulix-cli.1 \
    share/bash-completion/completions/ramulix-cli share/icons/hicolor/scalable/apps/ramulix.svg
  for size in 16 32 48 64 128 256; do
    echo "share/icons/hicolor/${size}x${size}/apps/ramulix.png"
  done
  for rules in "$src"/syntaxes/*.rules; do
    name=$(basename "$rules" .rules)
    echo "share/ramulix/syntaxes/$name.rules"
    echo "share/ramulix/syntaxes/$name.sss"
  done
  for sample in "$src"/syntaxes/samples/*; do
    [[ $sample == *.outline ]] || echo "share/ramulix/syntaxes/samples/$(basename "$sample")"
  done
} | sort >"$scratch/expected"
(cd "$root" && find . -type f -o -type l | sed 's|^\./||' | sort) >"$scratch/installed"
diff -u "$scratch/expected" "$scratch/installed" || fail "installed files differ (+ unexpected, - missing)"
[ "$(find "$dest" -mindepth 1 -maxdepth 1)" = "$dest/usr" ] || fail "files outside the prefix"
[ -x "$root/bin/ramulix" ] && [ -x "$root/bin/ramulix-cli" ] || fail "programs not executable"

# The programs look for their data at this place relative to their own folder.
for name in Ramulix.hlp syntaxes/c.sss; do
  [ -f "$root/bin/$data_from_program/$name" ] || fail "bin/$data_from_program/$name not found"
done
grep -q '^Ramulix [0-9]' "$root/share/ramulix/Ramulix.hlp" || fail "help file without its version"
! grep -q '@PROJECT_VERSION@' "$root"/share/ramulix/Ramulix.hlp "$root"/share/man/man1/* ||
  fail "version left unfilled"

# The installed tool on every installed sample with its installed syntax gives the outline the
# sample was written for (which leaves blank lines out).
declare -A syntax_of=([c]=c [pas]=pascal [json]=json [scm]=lisp [html]=html [xml]=xml [sql]=sql
  [sh]=sh [lua]=lua [go]=go [rs]=rust)
for sample in "$root"/share/ramulix/syntaxes/samples/sample.*; do
  name=$(basename "$sample")
  syntax=${syntax_of[${name#sample.}]:-}
  [ -n "$syntax" ] || {
    fail "no syntax known for $name"
    continue
  }
  (cd "$root/share/ramulix/syntaxes/samples" &&
    ../../../../bin/ramulix-cli outline -s "../$syntax.sss" --set RemoveEmptyLinesOnLoad=1 \
      "$name") >"$scratch/outline" ||
    fail "ramulix-cli outline $name failed"
  tail -n +2 "$scratch/outline" | sed 's/^  //' | cmp -s - "$src/syntaxes/samples/$name.outline" ||
    fail "outline of installed $name differs from $name.outline"
done

desktop-file-validate "$root/share/applications/ramulix.desktop" || fail "desktop-file-validate"

# The component id is not reverse-DNS: the project has no domain of its own to name it by.
# Every other finding fails the check.
appstreamcli validate-tree --no-net "$dest/usr" >"$scratch/appstream.log" 2>&1 || true
grep -E '^[EW]:' "$scratch/appstream.log" | grep -v 'cid-desktopapp-is-not-rdns' &&
  fail "appstreamcli validate-tree: $(cat "$scratch/appstream.log")"
grep -q 'cid-desktopapp-is-not-rdns\|Validation was successful' "$scratch/appstream.log" ||
  fail "appstreamcli validate-tree did not validate: $(cat "$scratch/appstream.log")"

# The file types: well-formed, accepted by the MIME database, and the ones the entry opens.
mime=$root/share/mime
xmllint --noout "$mime/packages/ramulix.xml" || fail "xmllint ramulix.xml"
XDG_DATA_DIRS=$root/share update-mime-database "$mime" 2>"$scratch/mime.log" || fail "update-mime-database"
[ -s "$scratch/mime.log" ] && fail "update-mime-database: $(cat "$scratch/mime.log")"
for glob in 'text/x-ramulix-syntax:\*.sss' 'application/x-ramulix-image:\*.sve'; do
  grep -q ":$glob\$" "$mime/globs2" || fail "MIME database lacks $glob"
done
entry_types=$(sed -n 's/^MimeType=//p' "$root/share/applications/ramulix.desktop" | tr ';' '\n' |
  grep . | sort)
file_types=$(sed -n 's/.*<mime-type type="\([^"]*\)".*/\1/p' "$mime/packages/ramulix.xml" | sort)
[ "$entry_types" = "$file_types" ] || fail "desktop entry opens [$entry_types], MIME file defines [$file_types]"

# Icons: each PNG as large as its folder says; the scalable one well-formed.
for png in "$root"/share/icons/hicolor/*x*/apps/ramulix.png; do
  size=$(basename "$(dirname "$(dirname "$png")")")
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [ "${w}x${h}" = "$size" ] || fail "$png is ${w}x${h}"
done
xmllint --noout "$root/share/icons/hicolor/scalable/apps/ramulix.svg" || fail "xmllint ramulix.svg"

# Man pages render without a warning (the way lintian renders them).
for page in "$root"/share/man/man1/*.1; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
    "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
done

# Completion: commands, options of the command, syntax files after -s, setting names.
completions=$("$src/install/complete.sh" "$root/share/bash-completion/completions/ramulix-cli" \
  "$scratch")
expected_completions='ramulix-cli ou|outline
ramulix-cli syntax |compile dump
ramulix-cli outline -s |a.sss sub
ramulix-cli image-dump |b.sve sub
ramulix-cli reindent --set Ind|IndentChars=
ramulix-cli image --s|--set --syntax'
[ "$completions" = "$expected_completions" ] ||
  fail "completion:$(diff <(echo "$expected_completions") <(echo "$completions"))"

exit $failed
