#!/usr/bin/env bash
# Runs one script test and compares its transcript with the checked-in one.
#   check-transcript.sh VELMORA_SCRIPTTEST TEST.lua TEST.expected [DATA_FOLDER...]
# To make the expected file of a new test, run the tool on it, read the
# output against what the functions must print, and keep it only when every
# line is right.
set -uo pipefail
source "$(dirname "$0")/run-scripttest.sh"
tool="$1" test="$2" expected="$3"
run_scripttest "$tool" "$test" "${@:4}"
if [ "$code" -ne 0 ]; then
  cat "$actual"
  echo "check-transcript: $(basename "$test"): exit code $code" >&2
  exit 1
fi
if ! diff -u --label expected --label actual "$expected" "$actual"; then
  echo "check-transcript: $(basename "$test"): the transcript differs from $(basename "$expected")" >&2
  exit 1
fi
