#!/bin/sh
# rename_over.sh OLD NEW: a copy of NEW renamed over OLD, as a whole-file rewrite arrives;
# prints the time (ns) right after the rename.
set -e
cp "$2" "$1.new.tmp"
mv "$1.new.tmp" "$1"
date +%s%N
