#!/usr/bin/env bash
# Runs the sample game in a window on the X display it is given (the tests
# start it under xvfb-run), as `scripts/run` does on a desktop: the game shows
# one window titled with its "Game Window Name", opens its scene, and ends by
# itself with exit code 0; started again, it ends as soon as its window is
# asked to close, as a window manager's close button does.
#   boot-windowed.sh VELMORA GAME_DIR KEY_FILE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
velmora="$1" game="$2"
export VELMORA_KEY_FILE="$3"
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
source "$here/test-support.sh"
use_temporary_home

start_window_watch "$tmp/windows"
cd "$game"
start_game "$tmp/out" "$velmora"
opened=0
wait_for_line "$tmp/out" "Sample game: the hall is open with 3 agents: Hall.scene, Keeper, Lantern." 30 && opened=1
# The game waits a few seconds with its scene open: look at its window now.
info=""
[ "$opened" -eq 1 ] && info=$(xwininfo -name "Velmora Sample" 2>&1 || true)
finish_game 60
stop_window_watch
cat "$tmp/out"
[ "$opened" -eq 1 ] || fail "the scene did not open"
echo "$info"
grep -q "Map State: IsViewable" <<<"$info" || fail "no window \"Velmora Sample\" on the display"
[ "$code" -eq 0 ] || fail "exit code $code, expected 0"
grep -qx "Sample game: quitting." "$tmp/out" || fail "the game did not end by itself"
window_events "$tmp/windows" >"$tmp/events"
[ "$(grep -c '^MapNotify' "$tmp/events")" -eq 1 ] || fail "not exactly one window was shown"

# Closing the window ends the game at once, with 0, before its wait is over.
start_game "$tmp/closed" "$velmora"
wait_for_line "$tmp/closed" "Sample game: the boot script runs." 30 || { cat "$tmp/closed"; fail "the second start did not boot"; }
python3 "$here/close-window.py" "Velmora Sample" || fail "no window to close"
finish_game 60
cat "$tmp/closed"
[ "$code" -eq 0 ] || fail "closed window: exit code $code, expected 0"
! grep -qx "Sample game: quitting." "$tmp/closed" || fail "the game did not end when its window was closed"
echo "boot-windowed: ok"
