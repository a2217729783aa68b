#!/usr/bin/env bash
# Checks the manual page against the program it describes:
#
#   check-manpage.sh <piececount.1[.gz]> <program>
#
# - man renders it without a warning;
# - its OPTIONS list the options of --help, each with the same value, no
#   more and no fewer.
set -euo pipefail
page=$1
program=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

# Formatted as lintian does, without a warning.
warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) ||
  fail "man cannot format $page: $warnings"
[ -z "$warnings" ] || fail "man warns about $page: $warnings"

# Wide enough that no option line is broken or hyphenated; plain ASCII.
render() { LC_ALL=C MANWIDTH=200 man -l "$page"; }

# An option with its value: "--export-csv FILE", "--from YYYY-MM-DD", "--help".
options() { grep -oP -- "--[a-z][a-z-]*(?: [A-Z][A-Z-]+(?![a-z']))?" | LC_ALL=C sort -u; }
# --help: the lines of "Options:" up to the next empty line that begin with --.
help=$(timeout 20 "$program" --help | awk '/^Options:/ { on = 1; next } on && /^$/ { exit } on' |
       grep -E '^ {1,4}--' | options)
# The page: the lines of OPTIONS that begin with -- (the tags).
man=$(render | awk '/^OPTIONS/ { on = 1; next } on && /^[A-Z]/ { exit } on' | grep -E '^ {7}--' | options)
[ -n "$help" ] || fail "$program --help lists no options"
diff -u <(echo "$help") <(echo "$man") ||
  fail "the options of $(basename "$page") differ from those of --help (- help, + manual page)"
echo "OK: $(basename "$page") lists the $(echo "$help" | wc -l) options of --help"
