#!/usr/bin/env bash
# Runs a completion file for ramulix-cli as bash would on some command lines, in a folder with a
# syntax file, an image, a source and a subfolder, and prints "LINE|CANDIDATES" for each.
# Usage: complete.sh COMPLETION_FILE SCRATCH_DIR
set -uo pipefail
completion=$1
dir=$2/complete
rm -rf "$dir"
mkdir -p "$dir/sub"
touch "$dir/a.sss" "$dir/b.sve" "$dir/c.txt"
cd "$dir"
# The functions the completion builds on (_init_completion, _filedir).
source /usr/share/bash-completion/bash_completion
source "$completion"
# Outside a real completion bash refuses compopt; what it would set is not checked here.
compopt() { :; }
for line in 'ramulix-cli ou' 'ramulix-cli syntax ' 'ramulix-cli outline -s ' \
  'ramulix-cli image-dump ' 'ramulix-cli reindent --set Ind' 'ramulix-cli image --s'; do
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _ramulix_cli ramulix-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  echo "$line|$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')"
done
