#!/usr/bin/env bash
# A headless run that saves over one save every frame, killed with SIGKILL at
# a seeded series of moments: after each kill the save reads whole through
# velmora-save, and nothing but the save and at most one temporary file of it
# is left in the user-data folder.
#   kill-save-loop.sh VELMORA_SCRIPTTEST VELMORA_SAVE SAVE_LOOP.lua [SEED]
set -uo pipefail
scripttest="$1" save_tool="$2" script="$3"
RANDOM="${4:-152}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "kill-save-loop: $*" >&2; exit 1; }

for round in 1 2 3 4 5 6; do
  run="$tmp/run$round"
  mkdir -p "$run"
  TMPDIR="$run" "$scripttest" "$script" >"$run.out" 2>&1 &
  pid=$!
  # Wait for the first save, then let it save a while more: 0 to 1.9 s.
  for _ in $(seq 3000); do
    grep -q "save loop: first save written" "$run.out" && break
    kill -0 "$pid" 2>/dev/null || { cat "$run.out"; fail "round $round: the run ended by itself"; }
    sleep 0.1
  done
  sleep "$((RANDOM % 2)).$((RANDOM % 10))"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
  saves=$(find "$run" -name "loop.save")
  [ "$(echo "$saves" | grep -c .)" -eq 1 ] || fail "round $round: not one save: $saves"
  "$save_tool" print "$saves" >"$run.print" 2>&1 || { cat "$run.print"; fail "round $round: the save does not read whole"; }
  grep -q "^script \"loop[0-9]*\.lua\"$" "$run.print" || { cat "$run.print"; fail "round $round: the save names no script of the loop"; }
  left=$(find "$(dirname "$saves")" -maxdepth 1 -type f -name '*save*' -printf '%f\n' | sort | tr '\n' ' ')
  case "$left" in
    ".loop.save.tmp loop.save " | "loop.save ") ;;
    *) fail "round $round: left in the folder: $left" ;;
  esac
done
echo "kill-save-loop: ok"
