#!/usr/bin/env bash
# The runner's answers to what it cannot run: a usage error (exit 2), or one
# line on stderr naming the cause and exit 1, with nothing on stdout.
#   tool_test.sh VELMORA_SCRIPTTEST
set -uo pipefail
tool="$1"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
printf 'print(\n' >"$tmp/broken.lua"
printf -- '-- scripttest: --frames many\n' >"$tmp/bad_options.lua"
printf 'EngineQuit()\n' >"$tmp/fine.lua"
failed=0
# check EXIT_CODE STDERR_TEXT ARGUMENTS...
check() {
  local code="$1" text="$2"
  shift 2
  "$tool" "$@" >"$tmp/out" 2>"$tmp/err"
  local got=$?
  if [ "$got" -ne "$code" ] || ! grep -qF "$text" "$tmp/err" || [ -s "$tmp/out" ]; then
    echo "FAIL: $* -> exit $got, stderr: $(cat "$tmp/err"), stdout: $(cat "$tmp/out")"
    failed=1
  fi
}
check 2 "usage:"
check 2 "usage:" --frames
check 2 "usage:" --frames -1 "$tmp/fine.lua"
check 2 "usage:" --colour "$tmp/fine.lua"
check 2 "bad options on the first line" "$tmp/bad_options.lua"
check 1 "cannot read" "$tmp/missing.lua"
check 1 "no data folder" --data "$tmp/nowhere" "$tmp/fine.lua"
check 1 "the script does not compile" "$tmp/broken.lua"
# Data folders given one after another: each later one's files over the ones
# before, the rest kept.
mkdir -p "$tmp/one" "$tmp/two"
printf 'print("the first folder")\n' >"$tmp/one/which.lua"
printf 'print("kept from the first folder")\n' >"$tmp/one/kept.lua"
printf 'print("the second folder")\n' >"$tmp/two/which.lua"
printf 'dofile("which.lua")\ndofile("kept.lua")\nEngineQuit()\n' >"$tmp/layers.lua"
"$tool" --data "$tmp/one" --data "$tmp/two" "$tmp/layers.lua" >"$tmp/out" 2>"$tmp/err"
printf '[ScriptOutput] the second folder\n[ScriptOutput] kept from the first folder\n' >"$tmp/layers.expected"
if ! diff -u "$tmp/layers.expected" "$tmp/out"; then
  echo "FAIL: layered data folders, stderr: $(cat "$tmp/err")"
  failed=1
fi
[ "$failed" -eq 0 ] && echo "tool_test: ok"
exit "$failed"
