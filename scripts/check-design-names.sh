#!/bin/bash
# Tells the paths and names in backticks in doc/DESIGN.md that the tree no longer has,
# one a line; exits 1 when there is one. Paths are looked for from the top, under src/
# and under tests/; a name Scope::member must be a word of a file that also names Scope.
cd "$(dirname "$0")/.." || exit 2
missing=0
tell() { echo "doc/DESIGN.md: $1"; missing=1; }

while IFS= read -r token; do
  t="${token%%(*}"  # a call: its name
  t="${t#const }"
  t="${t%&}"
  case "$t" in
    *windows_*) continue ;;  # the other system's files, written when it is built for
    *" "* | *.lock | *.QAF | "") continue ;;  # a command line, a file of a working folder
  esac
  if [[ "$t" == */* || "$t" =~ \.(cpp|h|cmake|1|md|\*)$ ]]; then
    compgen -G "$t" >/dev/null || compgen -G "src/$t" >/dev/null ||
      [ -n "$(find src tests -path "*/$t" -print -quit)" ] || tell "no file $token"
  elif [[ "$t" == *::* ]]; then
    scope="${t%::*}"
    scope="${scope##*::}"
    member="${t##*::}"
    grep -rlw --include='*.h' --include='*.cpp' -- "$member" src | xargs -r grep -lw -- "$scope" |
      grep -q . || tell "no $token"
  elif [[ "$t" == *_ ]]; then
    grep -rq -- "$t" src || tell "no name starting $token"
  elif [[ "$t" =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; then
    grep -rqw -- "$t" src tests CMakeLists.txt || tell "no $token"
  fi
done < <(grep -o '`[^`]*`' doc/DESIGN.md | tr -d '`' | sort -u)
exit "$missing"
