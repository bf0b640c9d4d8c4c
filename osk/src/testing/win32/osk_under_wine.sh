#!/usr/bin/env bash
# kiv-osk.exe under wine on a virtual display, as a user meets it: it
# starts one KivOnscreenKeyboard window and writes its key dump; a second
# start exits 0 and leaves one window; a click on a dumped key's centre
# types the key's characters into another application's focused edit box
# (kiv_osk_edit_receiver.exe); and the window is captured as a PNG beside
# the native build's kiv-osk captured on the same display, the two
# compared coarsely (the same size; a bounded mean difference at a quarter
# of the size).
#
#   osk_under_wine.sh RUN_SH KIV_OSK_EXE RECEIVER_EXE OUT_DIR [NATIVE_KIV_OSK]
#
# RUN_SH is cmake/wine/run.sh; OUT_DIR gets the dumps, the receiver's text,
# osk-win32@1x.png and osk-cairo@1x.png. It starts its own Xvfb (or uses DISPLAY when set) and
# ends every program it started, whatever the outcome.
set -euo pipefail
# The keys' texts below are UTF-8 whatever the caller's locale.
export LC_ALL=C.UTF-8
run="$1" osk="$2" receiver="$3" out="$4" native="${5:-}"
mkdir -p "$out"
rm -f "$out"/*.json "$out/typed.txt" "$out"/*.png
export APPDATA="Z:$out/appdata"
mkdir -p "$out/appdata"

pids=()
xvfb_pid=""
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
fail() { echo "osk_under_wine: $*" >&2; exit 1; }

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 140 199); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
  done
  Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY="$display"
  for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
fi

# Waits up to ten seconds (WAIT_TENTHS tenths) for a command to succeed.
wait_for() {
  for _ in $(seq "${WAIT_TENTHS:-100}"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
windows() { xdotool search --name "^Kiv On-screen Keyboard\$" 2>/dev/null | wc -l; }

"$run" "$receiver" "Z:$out/typed.txt" &
pids+=($!)
# The first wine program may make the prefix first.
WAIT_TENTHS=900 wait_for test -f "$out/typed.txt" || fail "the edit receiver did not start"

KIV_OSK_DUMP="Z:$out/dump.json" "$run" "$osk" &
pids+=($!)
wait_for test -s "$out/dump.json" || fail "kiv-osk.exe wrote no key dump"
wait_for test "$(windows)" -ge 1 || fail "no KivOnscreenKeyboard window"
sleep 1
[ "$(windows)" = 1 ] || fail "$(windows) keyboard windows after the first start"

"$run" "$osk" || fail "a second start exited $?"
[ "$(windows)" = 1 ] || fail "$(windows) keyboard windows after a second start"

id="$(xdotool search --name '^Kiv On-screen Keyboard$' | head -1)"
import -window "$id" "$out/osk-win32@1x.png" || fail "the window could not be captured"
osk_pid="${pids[-1]}"

# The dumped centre of the key that types TEXT.
centre() {
  python3 -c 'import json,sys
keys = json.load(open(sys.argv[1], encoding="utf-8"))
hit = [k for k in keys if k["text"] == sys.argv[2] and k["key"] is None]
print(hit[0]["x"], hit[0]["y"]) if hit else sys.exit(1)' "$out/dump.json" "$1"
}
typed() { cat "$out/typed.txt"; }
expected=""
# ক; ক্ষ, three code points; the sign া alone.
for text in $'\xe0\xa6\x95' $'\xe0\xa6\x95\xe0\xa7\x8d\xe0\xa6\xb7' $'\xe0\xa6\xbe'; do
  point="$(centre "$text")" || fail "no key types $text"
  # shellcheck disable=SC2086
  xdotool mousemove $point click 1
  expected+="$text"
  wait_for test "$(typed)" = "$expected" || fail "after a click on $text at $point the edit box holds '$(typed)', not '$expected'"
done
echo "osk_under_wine: one window, a second start exits 0, clicks typed $(typed) into the edit box" \
  "($(printf '%s' "$(typed)" | od -An -tx1 | tr -s ' ' | sed 's/^ //'))"
[ -n "$native" ] || exit 0

# The cairo twin: the native keyboard on the same display, alone.
kill "$osk_pid"
wait "$osk_pid" 2>/dev/null || true
WAIT_TENTHS=50 wait_for test "$(windows)" = 0 || fail "the wine keyboard did not close"
mkdir -p "$out/appdata-native"
APPDATA="$out/appdata-native" KIV_OSK_DUMP="$out/dump-cairo.json" "$native" &
pids+=($!)
wait_for test -s "$out/dump-cairo.json" || fail "the native kiv-osk wrote no key dump"
id="$(xdotool search --name '^Kiv On-screen Keyboard$' | head -1)"
import -window "$id" "$out/osk-cairo@1x.png" || fail "the native window could not be captured"
size() { identify -format '%wx%h' "$1"; }
[ "$(size "$out/osk-win32@1x.png")" = "$(size "$out/osk-cairo@1x.png")" ] ||
  fail "the GDI board is $(size "$out/osk-win32@1x.png"), the cairo one $(size "$out/osk-cairo@1x.png")"
# The mean absolute difference of the quarter-size pictures, 0 to 1.
convert "$out/osk-win32@1x.png" -scale 25% "$out/quarter-win32.png"
convert "$out/osk-cairo@1x.png" -scale 25% "$out/quarter-cairo.png"
mean="$(compare -metric MAE "$out/quarter-win32.png" "$out/quarter-cairo.png" null: 2>&1 | sed -n 's/.*(\([0-9.e-]*\))$/\1/p')" || true
rm -f "$out"/quarter-*.png
[ -n "$mean" ] || fail "the two boards could not be compared"
echo "osk_under_wine: GDI beside cairo, $(size "$out/osk-cairo@1x.png"), mean difference $mean at a quarter size"
awk -v m="$mean" 'BEGIN { exit !(m + 0 <= 0.025) }' || fail "the GDI board lies $mean from the cairo one"
