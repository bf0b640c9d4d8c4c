#!/usr/bin/env bash
# Drives `kivtool history` and `kivtool insights` as a user would and checks
# their output, exit codes and error messages.
set -euo pipefail
kivtool="$1"
dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
rm -rf "$dir"
mkdir -p "$dir"
db="$dir/sub/history.sqlite"
fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [ "$1" = "$2" ] || fail "expected [$2], got [$1]"; }

expect_eq "$("$kivtool" history --db "$db" add '{"started":10,"ended":20,"appId":"a.exe","appName":"A","text":"50% done"}')" 1
echo '[0,30,40,"b.exe","B","a_b"]' | "$kivtool" history --db "$db" add - >/dev/null
expect_eq "$("$kivtool" history --db "$db" list --limit 1)" \
  '[{"id":2,"started":30.0,"ended":40.0,"appId":"b.exe","appName":"B","text":"a_b"}]'
expect_eq "$("$kivtool" history --db "$db" search '50%')" \
  '[{"id":1,"started":10.0,"ended":20.0,"appId":"a.exe","appName":"A","text":"50% done"}]'
expect_eq "$("$kivtool" history --db "$db" search 'a%b')" '[]'
expect_eq "$("$kivtool" history --db "$db" prune --before 25)" "1 entries are left."
expect_eq "$("$kivtool" history --db "$db" list)" \
  '[{"id":2,"started":30.0,"ended":40.0,"appId":"b.exe","appName":"B","text":"a_b"}]'

# Errors: plain words, a non-zero exit, and nothing changed.
if err="$("$kivtool" history --db "$db" add '{"started":1}' 2>&1)"; then fail "bad entry accepted"; fi
expect_eq "$err" "The history entry is not valid: missing field \`ended\` at line 1 column 13. Nothing was added."
if err="$("$kivtool" history --db "$db" list --limit x 2>&1)"; then fail "bad limit accepted"; fi
expect_eq "$err" '--limit needs a number that is not negative, not "x".'
if err="$("$kivtool" history --db "$dir/sub/history.sqlite/x/y" list 2>&1)"; then fail "bad path opened"; fi
case "$err" in "Couldn't open the typing history database"*) ;; *) fail "open error: $err" ;; esac
for cutoff in inf -inf nan 1e999; do
  if err="$("$kivtool" history --db "$db" prune --before "$cutoff" 2>&1)"; then fail "cut-off $cutoff accepted"; fi
  expect_eq "$err" "--before needs a time in Unix seconds, not \"$cutoff\"."
done
for name in "" ":memory:" "file:$db" "file:x.db?mode=memory"; do
  if err="$(cd "$dir" && "$kivtool" history --db "$name" add '[0,1,2,"a","A","x"]' 2>&1)"; then
    fail "database name [$name] accepted"
  fi
  expect_eq "$err" "--db needs the path of a database file, not \"$name\"."
done
expect_eq "$("$kivtool" history --db "$db" list)" \
  '[{"id":2,"started":30.0,"ended":40.0,"appId":"b.exe","appName":"B","text":"a_b"}]'

report="$(TZ=Asia/Dhaka "$kivtool" insights "$here/insights_input.json")"
case "$report" in '{"apps":2,"bangla":4,"busiestHour":3,'*'"currentStreak":2,"english":4,"longestStreak":2,'*) ;;
  *) fail "report: $report" ;; esac
report="$(TZ=UTC "$kivtool" insights "$here/insights_input.json")"
case "$report" in *'"busiestHour":21,'*) ;; *) fail "report in UTC: $report" ;; esac
echo '{"entries":[{"started":1}]}' > "$dir/bad.json"
if err="$("$kivtool" insights "$dir/bad.json" 2>&1)"; then fail "bad input accepted"; fi
case "$err" in "The insights input in $dir/bad.json is not valid: missing field \`ended\`"*) ;;
  *) fail "insights error: $err" ;; esac
if err="$("$kivtool" insights "$dir/none.json" 2>&1)"; then fail "missing file accepted"; fi
expect_eq "$err" "Could not read $dir/none.json: the file does not exist."
if err="$("$kivtool" insights "$dir" 2>&1)"; then fail "a folder accepted"; fi
expect_eq "$err" "Could not read $dir: it is a folder, not a file."
echo ok
