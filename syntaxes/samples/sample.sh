#!/bin/sh
# Inventory: a small stock list kept in a text file. A "then" or "fi" in a comment nests nothing.
set -eu

STOCK=${STOCK_FILE:-stock.txt}
usage="usage: $0 [add|remove|report] NAME [COUNT] (it's simple)"

die() {
  echo "error: $*" >&2
  exit 1
}

count_of() {
  # prints the count of item $1, or 0; "$#" is not a comment
  awk -v name="$1" '$1 == name { print $2; found = 1 } END { if (!found) print 0 }' "$STOCK"
}

add_item() {
  name=$1
  count=${2:-1}
  if [ -z "$name" ]; then
    die "no name given"
  elif [ "$count" -le 0 ]; then
    die "count must be positive"
  else
    old=$(count_of "$name")
    new=$((old + count))
    { grep -v "^$name " "$STOCK" || true; echo "$name $new"; } > "$STOCK.tmp"
    mv "$STOCK.tmp" "$STOCK"
  fi
}

remove_item() {
  old=$(count_of "$1")
  case $old in
    0)
      die "missing item: $1 (no fi here)"
      ;;
    1)
      grep -v "^$1 " "$STOCK" > "$STOCK.tmp" || true
      ;;
    *)
      sed "s/^$1 .*/$1 $((old - 1))/" "$STOCK" > "$STOCK.tmp"
      ;;
  esac
  mv "$STOCK.tmp" "$STOCK"
}

report() {
  [ -s "$STOCK" ] || { echo "empty"; return; }
  sort "$STOCK" | while read -r name count; do
    printf '%-10s %3d\n' "$name" "$count"
  done
}

words() {
  # one string over two lines stays one node; "}" inside an expansion closes nothing
  echo 'add remove
    report help'
  for w in ${1//,/ }; do
    echo "$w" | tr -d '"'
  done
}

help() {
  cat <<EOF
$usage
  add NAME [COUNT]   adds COUNT items (if none, one)
  remove NAME        takes one away; then the line goes when none are left
EOF
}

touch "$STOCK"
for arg in "$@"; do
  case "$arg" in
    -h|--help) help; exit 0 ;;
    -w|--words) words "add,remove" ;;
  esac
done

(
  cd "$(dirname "$STOCK")"
  ls -l "$(basename "$STOCK")" >/dev/null
)

command=${1:-report}
[ $# -gt 0 ] && shift
case $command in
  add) add_item "$@" ;;
  remove) remove_item "${1:?name}" ;;
  report) report ;;
  *) die "$usage" ;;
esac
