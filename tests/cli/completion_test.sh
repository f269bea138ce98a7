#!/bin/bash
# The bash completion of mogura, sourced as bash-completion loads it, asked as Tab asks
# it: the commands, the class subcommands, a command's options (read from the mogura
# given) and the files of import.
#
#   completion_test.sh COMPLETION_FILE MOGURA
set -u
source "$1"
mogura="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failed=0

# The answers to the words "$@" (the last the one being completed), sorted, on one line.
answers() {
  COMP_WORDS=("$mogura" "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _mogura
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
expect() {
  local want="$1"
  shift
  local got
  got="$(answers "$@")"
  if [ "$got" != "$want" ]; then
    echo "mogura $*<Tab>: got '$got', want '$want'" >&2
    failed=1
  fi
}

expect "class classes" cl
expect "--version" --v
expect "add delete insert" -C "$tmp" --no-index class ""
expect "--k1 --k2" list --k
expect "--subject" add --class 2 --attr 1 --s
expect "" add --j
expect "--set-attr --set-class" modify 2 --set
expect "" list --k1 ""
mkdir "$tmp/cards.d" && touch "$tmp/cards.csv" "$tmp/other.txt"
expect "$tmp/cards.csv $tmp/cards.d" import "$tmp/cards"
expect "" count "$tmp/cards"
exit $failed
