#!/usr/bin/env bash
# kiv-sim in a terminal: a detached tmux session on a server of its own runs
# kiv-sim on a scratch registry and user folder; the test types
# "ami banglay gan gai" word by word with send-keys and reads the screen
# with capture-pane, waiting for what each key should show. The tmux server
# is killed however the test ends.
set -euo pipefail
sim="$1"
library="$2"
scratch="$3"
rm -rf "$scratch"
mkdir -p "$scratch"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
unset APPDATA TMUX
socket="$scratch/tmux.sock"
tmux_() { tmux -S "$socket" "$@"; }
trap 'tmux_ kill-server 2>/dev/null || true' EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  tmux_ capture-pane -p -t sim >&2 || true
  exit 1
}

# Waits up to 20 seconds for the screen to hold every one of the texts.
wait_for() {
  local deadline=$((SECONDS + 20)) screen
  while :; do
    screen="$(tmux_ capture-pane -p -t sim 2>/dev/null || true)"
    local all=1
    for text in "$@"; do
      grep -qF -- "$text" <<<"$screen" || all=0
    done
    [ "$all" = 1 ] && return 0
    [ "$SECONDS" -ge "$deadline" ] && fail "the screen never showed: $*"
    sleep 0.1
  done
}

"$sim" register "$library" >/dev/null || fail "register"

# Script mode prints the state after each step; bad steps and options are
# named and type nothing.
out="$("$sim" --folder "$scratch/keys" --keys "a m i {Space} b a n g l a {click:row:2}")"
grep -qF "document 1: আমি [বাংলা]|" <<<"$out" || fail "--keys composition: $out"
# The click commits the third row of the list shown last before it, whatever the data ranks there.
third="$(sed -n '/^{click:row:2}/q; s/^  | 3 //p' <<<"$out" | tail -n 1)"
[ -n "$third" ] && grep -qF "document 1: আমি $third|" <<<"$out" || fail "--keys row click: $out"
if "$sim" --keys "a {click:row}" 2>"$scratch/err"; then fail "a click without an index ran"; fi
grep -qF "no index to click in {click:row}" "$scratch/err" || fail "bad click: $(cat "$scratch/err")"
if "$sim" --policy sometimes --keys a 2>"$scratch/err"; then fail "a bad policy ran"; fi
grep -qF "no such lock policy: sometimes" "$scratch/err" || fail "bad policy: $(cat "$scratch/err")"
for dpi in 96x 40 -1; do
  if "$sim" --window --dpi "$dpi" --keys a 2>"$scratch/err"; then fail "DPI $dpi accepted"; fi
  grep -qF "a DPI from 48 to 480: $dpi" "$scratch/err" || fail "bad DPI: $(cat "$scratch/err")"
done
if "$sim" </dev/null 2>"$scratch/err"; then fail "ran without a terminal"; fi
grep -qF "the input is no terminal" "$scratch/err" || fail "no terminal: $(cat "$scratch/err")"
tmux_ new-session -d -s sim -x 120 -y 40 "'$sim' --folder '$scratch/appdata'; sleep 30"
wait_for "Kiv Keyboard in notepad" "document 1: |"

# Each word shows its candidates while it is typed; Space commits the first.
type_word() {
  local roman="$1" shown="$2" committed="$3"
  tmux_ send-keys -t sim -l "$roman"
  wait_for "+-- $roman (guided" "[$shown]|" "| 1 [$shown]"
  tmux_ send-keys -t sim Space
  wait_for "$committed |"
}
# The engine writes য় as the one code point U+09DF.
banglay="বাংলা"$'\xe0\xa7\x9f'
type_word ami "আমি" "document 1: আমি"
type_word banglay "$banglay" "আমি $banglay"
type_word gan "গান" "আমি $banglay গান"
type_word gai "গাই" "document 1: আমি $banglay গান গাই"

# A chord is the application's once the word is in.
tmux_ send-keys -t sim -l "ki"
wait_for "[কি]|"
tmux_ send-keys -t sim C-s
wait_for "আমি $banglay গান গাই কি|" "re-sent: Ctrl+S"

# Ctrl+] q ends kiv-sim; the session's shell then sleeps.
tmux_ send-keys -t sim C-] q
deadline=$((SECONDS + 20))
while tmux_ list-panes -t sim -F '#{pane_current_command}' 2>/dev/null | grep -q kiv-sim; do
  [ "$SECONDS" -ge "$deadline" ] && fail "kiv-sim did not quit"
  sleep 0.1
done
echo "ok"
