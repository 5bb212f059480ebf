#!/usr/bin/env bash
# Runs one script test that must end by itself and print a given line.
#   check-lines.sh VELMORA_SCRIPTTEST TEST.lua LINE [DATA_FOLDER...]
# Fails on a non-zero exit (a crash or a sanitizer report included), a line
# of the runner's own (a failed script, the frame limit) or a missing LINE.
set -uo pipefail
source "$(dirname "$0")/run-scripttest.sh"
tool="$1" test="$2" line="$3"
run_scripttest "$tool" "$test" "${@:4}"
if [ "$code" -ne 0 ] || grep -q '^\[scripttest\]' "$actual" || ! grep -qxF -- "$line" "$actual"; then
  grep -v '^\[Script\(Output\|Error\)\] ' "$actual" | tail -40
  grep 'raised a Lua error' "$actual" | head -40
  echo "check-lines: $(basename "$test"): exit code $code; expected the line \"$line\" and no [scripttest] line" >&2
  exit 1
fi
