#!/usr/bin/env bash
# `kivtool type --folder DIR` types into DIR's files wherever the option
# stands, and the options' mistakes are told in plain words.
set -euo pipefail
kivtool="$1"
dir="$2"
rm -rf "$dir"
mkdir -p "$dir"
fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [ "$1" = "$2" ] || fail "expected [$2], got [$1]"; }

out="$("$kivtool" type --folder "$dir/before" a m i {Space})"
case "$out" in *"text: আমি "*) ;; *) fail "typing with --folder first: $out" ;; esac
for f in stats.json selections.json learned.json; do
  [ -s "$dir/before/$f" ] || fail "$f was not written in the folder"
done
grep -q '"ami":"আমি"' "$dir/before/selections.json" || fail "pick: $(cat "$dir/before/selections.json")"

"$kivtool" type a m i {Space} --folder "$dir/after" >/dev/null
[ -s "$dir/after/stats.json" ] || fail "--folder after the keys was not used"

# Without --folder: a fresh folder of an unguessable name, removed afterwards;
# what others keep in the temporary folder is left alone.
mkdir -p "$dir/tmp/kivtool-type-$$" && echo keep > "$dir/tmp/kivtool-type-$$/keep"
out="$(TMPDIR="$dir/tmp" "$kivtool" type a m i {Space})"
case "$out" in *"text: আমি "*) ;; *) fail "typing without --folder: $out" ;; esac
expect_eq "$(cat "$dir/tmp/kivtool-type-$$/keep")" keep
expect_eq "$(ls "$dir/tmp")" "kivtool-type-$$"

if err="$("$kivtool" type --folder 2>&1)"; then fail "a missing value was accepted"; fi
case "$err" in "--folder needs a value."*) ;; *) fail "missing value: $err" ;; esac
if err="$("$kivtool" type --folder --layout probhat a 2>&1)"; then fail "an option as a value"; fi
case "$err" in "--folder needs a value, not the option \"--layout\""*) ;; *) fail "value: $err" ;; esac
if err="$("$kivtool" type --folder "$dir/x" --folder "$dir/y" a 2>&1)"; then fail "repeated"; fi
case "$err" in "--folder is given more than once."*) ;; *) fail "repeated: $err" ;; esac
if err="$("$kivtool" type --fodler "$dir/x" a 2>&1)"; then fail "unknown option accepted"; fi
case "$err" in "Unknown option \"--fodler\"."*) ;; *) fail "unknown: $err" ;; esac
[ ! -e "$dir/x" ] && [ ! -e "$dir/y" ] || fail "a refused command wrote files"
echo ok
