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
[ "$failed" -eq 0 ] && echo "tool_test: ok"
exit "$failed"
