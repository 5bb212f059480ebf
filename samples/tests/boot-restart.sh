#!/usr/bin/env bash
# A game whose boot script asks for a hardware reset, run in a window on the X
# display it is given (the tests start it under xvfb-run). The engine restarts
# inside the same process and window: the boot script runs twice, the start-up
# after the reset sees the reset code and clears it, and the preferences count
# two launches and one shutdown.
#   boot-restart.sh VELMORA GAME_DIR VELMORA_PROP VELMORA_ENCIPHER KEY_FILE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
velmora="$1" game="$2" prop="$3" encipher="$4"
export VELMORA_KEY_FILE="$5"
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
source "$here/test-support.sh"
use_temporary_home

# The sample game with the fixture's scripts in place of its own: its boot
# script, and a project script that the start-up runs.
cp -r "$game" "$tmp/game"
"$encipher" "$here/restart/_boot.lua" "$tmp/game/_boot.lenc"
"$encipher" "$here/restart/restart_startup.lua" "$tmp/game/restart_startup.lenc"
"$prop" new "$tmp/game/Pack/prefs_restart.prop"
"$prop" set "$tmp/game/Pack/prefs_restart.prop" "Project Script" String restart_startup.lua

start_window_watch "$tmp/windows"
cd "$tmp/game"
start_game "$tmp/out" "$velmora"
finish_game
cat "$tmp/out"
[ "$code" -eq 0 ] || fail "exit code $code, expected 0"

expected="Restart fixture: the start-up sees reset code 1.
Restart fixture: first boot in process $pid, reset code 1.
Restart fixture: the start-up sees reset code 2.
Restart fixture: second boot in process $pid, reset code 1."
[ "$(grep '^Restart fixture:' "$tmp/out")" = "$expected" ] || fail "the boots are not the expected ones"

# One window, made and shown once and kept through the restart: no window is
# made after it, and it goes only at the end. The game's end takes its window
# with it; the recorder is read once it has seen that.
sync_window_watch
window=$(window_events "$tmp/windows" | awk '$1 == "MapNotify" { print $2; exit }')
[ -n "$window" ] || fail "no window was shown"
wait_for_window_event "DestroyNotify $window" || fail "the game window was never destroyed"
stop_window_watch sync
window_events "$tmp/windows" >"$tmp/events"
cat "$tmp/events"
[ "$(grep -c '^MapNotify' "$tmp/events")" -eq 1 ] || fail "not exactly one window was shown"
window=$(awk '$1 == "MapNotify" { print $2 }' "$tmp/events")
awk '$1 == "MapNotify" { shown = 1 } shown && $1 == "CreateNotify" { bad = 1 } END { exit bad }' "$tmp/events" ||
  fail "a window was made after the game window"
lifetime=$(grep " $window\$" "$tmp/events" | cut -d' ' -f1 | paste -sd' ')
case "$lifetime" in
  "CreateNotify MapNotify DestroyNotify" | "CreateNotify MapNotify UnmapNotify DestroyNotify") ;;
  *) fail "the game window was not kept through the restart: $lifetime" ;;
esac
[ "$(tail -n1 "$tmp/events")" = "DestroyNotify $window" ] || fail "the game window did not last to the end"

prefs=$(find "$XDG_DATA_HOME" -name prefs.prop | head -1)
[ -n "$prefs" ] || fail "no prefs.prop in the user data folder"
"$prop" print "$prefs" >"$tmp/prefs.txt"
grep -qxF "$(key_line "$prop" "Usage Launch Count" int 2)" "$tmp/prefs.txt" || fail "\"Usage Launch Count\" is not 2"
grep -qxF "$(key_line "$prop" "Usage Shutdown Count" int 1)" "$tmp/prefs.txt" || fail "\"Usage Shutdown Count\" is not 1"
echo "boot-restart: ok"
