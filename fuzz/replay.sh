#!/usr/bin/env bash
# Runs a fuzz harness once on every input of a corpus folder; fails on the first report.
set -euo pipefail
fuzzer=$1 corpus=$2
mapfile -d '' inputs < <(find "$corpus" -type f -print0 | sort -z)
[ ${#inputs[@]} -gt 0 ] || { echo "no inputs in $corpus"; exit 1; }
exec "$fuzzer" "${inputs[@]}"
