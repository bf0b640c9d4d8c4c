#!/usr/bin/env bash
# kiv-sim register, keytest and unregister against a scratch registry and
# user folder: keytest loads the library from the path registration wrote.
set -euo pipefail
sim="$1"
library="$2"
scratch="$3"
rm -rf "$scratch"
mkdir -p "$scratch"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
unset APPDATA

fail() { echo "FAIL: $*" >&2; exit 1; }

# Not registered yet.
if "$sim" keytest a 2>"$scratch/err"; then fail "keytest ran unregistered"; fi
grep -q "not registered" "$scratch/err" || fail "unregistered keytest: $(cat "$scratch/err")"

# Registration from a copy, so that keytest must follow the written path.
cp "$library" "$scratch/libkiv_tsf_copy.so"
"$sim" register "$scratch/libkiv_tsf_copy.so" | grep -q "^registered $scratch/libkiv_tsf_copy.so$" \
  || fail "register"
value="$XDG_CONFIG_HOME/kiv/registry/HKCR/CLSID/%7B2CF33833-82FA-4121-A523-2CAA8743490D%7D/InprocServer32/.value"
tr -d '\000' < "$(dirname "$value")/ThreadingModel.value" | grep -q "Apartment" || fail "threading model"
tr -d '\000' < "$value" | grep -q "libkiv_tsf_copy.so" || fail "server path"

out="$("$sim" keytest a {Shift} {F1} {Ctrl+a} {Caps+Shift+b} {Space})"
echo "$out"
echo "$out" | grep -q "^library $scratch/libkiv_tsf_copy.so$" || fail "library path"
echo "$out" | grep -Eq '^a +0x41 +0x61 +0 +eaten$' || fail "a"
echo "$out" | grep -Eq '^\{Shift\} +0x10 .* not eaten$' || fail "Shift"
echo "$out" | grep -Eq '^\{F1\} +0x70 +0x110009 .* not eaten$' || fail "F1"
echo "$out" | grep -Eq '^\{Caps\+Shift\+b\} +0x42 +0x62 +1 +eaten$' || fail "Caps+Shift+b"
echo "$out" | grep -Eq '^\{Space\} +0x20 +0x110000 +0 +not eaten$' || fail "Space"

"$sim" unregister | grep -q "^unregistered $scratch/libkiv_tsf_copy.so$" || fail "unregister"
if "$sim" keytest a 2>/dev/null; then fail "keytest ran after unregister"; fi
# Nothing registered: unregistering again still succeeds.
"$sim" unregister "$library" >/dev/null || fail "second unregister"
echo "ok"
