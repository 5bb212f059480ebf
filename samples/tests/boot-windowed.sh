#!/usr/bin/env bash
# Runs the sample game in a window on the X display it is given (the tests
# start it under with-xvfb.sh), as `scripts/run` does on a desktop: the game
# shows one window, draws with OpenGL, opens its scene, and ends by itself
# with exit code 0.
# Then a fixture boot script that never ends the game by itself: its window
# shows, titled with the game's "Game Window Name", and the game ends with 0
# once the window is asked to close, as a window manager's close button does.
# Every step waits for what the game prints or what the display shows, never
# for a time; the limits only bound a run that hangs.
#   boot-windowed.sh VELMORA GAME_DIR VELMORA_ENCIPHER KEY_FILE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
velmora="$1" game="$2" encipher="$3"
export VELMORA_KEY_FILE="$4"
unset SDL_VIDEODRIVER SDL_AUDIODRIVER
source "$here/test-support.sh"
use_temporary_home

start_window_watch "$tmp/windows"
cd "$game"
start_game "$tmp/out" "$velmora"
opened=0
wait_for_line "$tmp/out" "Sample game: the hall is open with 12 agents: Crate, Crate Lid, Eye, Floor, Hall.scene, Keeper, Lantern, Lantern Shadows, Screen, Sign, Subtitle, Sun." && opened=1
finish_game
stop_window_watch sync
cat "$tmp/out"
[ "$opened" -eq 1 ] || fail "the scene did not open"
[ "$code" -eq 0 ] || fail "exit code $code, expected 0"
grep -qx "Sample game: the keeper's talk is over." "$tmp/out" || fail "the keeper's talk did not end"
grep -qx "Sample game: the music fades out." "$tmp/out" || fail "the music did not fade out"
grep -qx "Sample game: quitting." "$tmp/out" || fail "the game did not end by itself"
# In a window the game draws with OpenGL.
grep -q '^Render device: OpenGL (.*) on the "x11" video driver$' "$tmp/out" || fail "the window does not draw with OpenGL"
window_events "$tmp/windows" >"$tmp/events"
[ "$(grep -c '^MapNotify' "$tmp/events")" -eq 1 ] || { cat "$tmp/events"; fail "not exactly one window was shown"; }

# The game with a boot script that stays until its window is closed, so the
# close cannot race an end of the game's own.
cp -r "$game" "$tmp/game"
"$encipher" "$here/windowed/_boot.lua" "$tmp/game/_boot.lenc"
cd "$tmp/game"
start_game "$tmp/closed" "$velmora"
wait_for_line "$tmp/closed" "Window fixture: the boot script runs." || { cat "$tmp/closed"; fail "the fixture did not boot"; }
wait_for_window "Velmora Sample" || { cat "$tmp/closed"; fail "no window \"Velmora Sample\" on the display"; }
echo "$info"
python3 "$here/close-window.py" "Velmora Sample" || fail "no window to close"
finish_game
cat "$tmp/closed"
[ "$code" -eq 0 ] || fail "closed window: exit code $code, expected 0"
echo "boot-windowed: ok"
