#!/usr/bin/env bash
# Drives `kivtool dictate` with the fake worker: a whole dictation through
# "stop", a missing worker, a worker whose own child holds its output after
# it exits, Ctrl+C, and a host that is killed (its worker must not outlive
# it).
set -euo pipefail
kivtool="$1"
fake="$2"
dir="$3"
rm -rf "$dir"
mkdir -p "$dir"
fail() { echo "FAIL: $*" >&2; exit 1; }
expect_eq() { [ "$1" = "$2" ] || fail "expected [$2], got [$1]"; }
export FAKE_DICTATION_LOG="$dir/starts.jsonl"

# The pid of the last worker started, once the fake has logged it.
worker_pid() {
  for _ in $(seq 100); do
    if [ -s "$FAKE_DICTATION_LOG" ]; then
      sed -n 's/.*"pid":\([0-9]*\).*/\1/p' "$FAKE_DICTATION_LOG" | tail -n 1
      return
    fi
    sleep 0.05
  done
  fail "the worker did not start"
}
# True once the process is gone or a zombie waiting for its new parent.
ended() { [ ! -e "/proc/$1" ] || grep -q '^[0-9]* (.*) Z' "/proc/$1/stat"; }
wait_ended() {
  for _ in $(seq 100); do ended "$1" && return; sleep 0.05; done
  fail "process $1 still runs"
}

cat > "$dir/dictation.txt" <<'SCRIPT'
emit {"type":"status","message":"Loading"}
emit {"type":"recording"}
wait-stop
emit {"type":"processing"}
emit {"type":"result","raw":"ami","text":"আমি"}
SCRIPT
out="$(printf '\n' | FAKE_DICTATION_SCRIPT="$dir/dictation.txt" "$kivtool" dictate "$fake" 2>/dev/null)"
expect_eq "$out" '{"type":"status","message":"Loading"}
{"type":"recording"}
{"type":"processing"}
{"type":"result","raw":"ami","text":"আমি","warning":null}'

if err="$("$kivtool" dictate "$dir/missing-worker" 2>&1)"; then fail "a missing worker started"; fi
expect_eq "$err" "Dictation worker unavailable: No such file or directory (os error 2)"

# A worker that exits while a process it started holds its output: kivtool
# ends the worker's group, reports the end and returns.
printf 'spawn-grandchild %s\nemit {"type":"recording"}\nexit 0\n' "$dir/grandchild.pid" > "$dir/orphan.txt"
status=0
out="$(FAKE_DICTATION_SCRIPT="$dir/orphan.txt" timeout 20 "$kivtool" dictate "$fake" </dev/null 2>/dev/null)" || status=$?
expect_eq "$status" 1
expect_eq "$out" '{"type":"recording"}
{"type":"error","message":"Dictation worker stopped unexpectedly"}'
wait_ended "$(cat "$dir/grandchild.pid")"

printf 'emit {"type":"recording"}\nsleep 100000\n' > "$dir/hang.txt"
export FAKE_DICTATION_SCRIPT="$dir/hang.txt"

# Ctrl+C: kivtool ends the worker and exits.
rm -f "$FAKE_DICTATION_LOG"
"$kivtool" dictate "$fake" </dev/null >/dev/null 2>&1 &
host=$!
worker="$(worker_pid)"
kill -INT "$host"
status=0
wait "$host" || status=$?
expect_eq "$status" 130
wait_ended "$worker"

# A host killed outright takes its worker along.
rm -f "$FAKE_DICTATION_LOG"
"$kivtool" dictate "$fake" </dev/null >/dev/null 2>&1 &
host=$!
worker="$(worker_pid)"
kill -KILL "$host"
wait "$host" 2>/dev/null || true
wait_ended "$worker"
echo "ok"
