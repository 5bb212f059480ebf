#!/usr/bin/env bash
# Boots the sample game headless, as a player's first start would, and checks
# its transcript (its scenes open with their agents), exit code, settings and
# preferences; then a start without a video driver, which must end at once
# with 0 and its box, and one with another copy holding the instance lock,
# which must end at once with 0 and say so.
#   boot-headless.sh VELMORA GAME_DIR VELMORA_PROP KEY_FILE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
velmora="$1" game="$2" prop="$3"
export VELMORA_KEY_FILE="$4"
source "$here/test-support.sh"
use_temporary_home
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

cd "$game"
set +e
timeout 60 "$velmora" >"$tmp/out" 2>&1
code=$?
set -e
cat "$tmp/out"
[ "$code" -eq 0 ] || fail "exit code $code, expected 0"
grep -qx "Creating preferences!" "$tmp/out" || fail "no \"Creating preferences!\" line"
# The render device says which device draws, and makes its back buffer.
grep -q "^Render device: " "$tmp/out" || fail "the console does not say which render device draws"
grep -q "^sBackbufferWidth=[0-9]*,sBackbufferHeight=[0-9]*,$" "$tmp/out" || fail "no back buffer was made"
# The boot script, the hall's own function once the scene is open, the
# garden's callback once it is added, and the hall's thread after its wait.
expected="Sample game: the boot script runs.
Sample game: the hall is open with 3 agents: Hall.scene, Keeper, Lantern.
Sample game: the garden is added with 3 agents; open scenes: Hall.scene, Garden.scene.
Sample game: quitting."
[ "$(grep '^Sample game:' "$tmp/out")" = "$expected" ] || fail "the game's lines are not the expected ones"
creating=$(grep -nx "Creating preferences!" "$tmp/out" | cut -d: -f1)
booted=$(grep -nx "Sample game: the boot script runs." "$tmp/out" | cut -d: -f1)
[ "$creating" -lt "$booted" ] || fail "the boot script ran before the preferences were created"
"$prop" print "$XDG_CONFIG_HOME/Corvane Games/settings.prop" >"$tmp/settings.txt"
grep -q "false$" "$tmp/settings.txt" || { cat "$tmp/settings.txt"; fail "initializationInProgress is not \"false\""; }
prefs=$(find "$XDG_DATA_HOME" -name prefs.prop | head -1)
[ -n "$prefs" ] || fail "no prefs.prop in the user data folder"
"$prop" print "$prefs" >"$tmp/prefs.txt"
for key in "Usage Launch Count" "Usage Shutdown Count"; do
  grep -qxF "$(key_line "$prop" "$key" int 1)" "$tmp/prefs.txt" || { cat "$tmp/prefs.txt"; fail "\"$key\" is not 1"; }
done
for key in "Timed Text Seconds Per Letter:0.075" "Timed Text Min Seconds:1"; do
  grep -qxF "$(key_line "$prop" "${key%%:*}" float "${key#*:}")" "$tmp/prefs.txt" || { cat "$tmp/prefs.txt"; fail "\"${key%%:*}\" not written back"; }
done

# Without a usable video driver the start ends at once with 0 and the box
# (on stderr without a display).
set +e
(unset DISPLAY WAYLAND_DISPLAY; SDL_VIDEODRIVER=no-such-driver timeout 20 "$velmora") >"$tmp/novideo" 2>&1
code=$?
set -e
[ "$code" -eq 0 ] || { cat "$tmp/novideo"; fail "without video: exit code $code"; }
[ "$(cat "$tmp/novideo")" = "Corvane Games: Please install Direct3D." ] || { cat "$tmp/novideo"; fail "without video: not the box"; }

# A second copy while another process holds the lock ends at once, with 0
# and the line that says why; once that process is killed with SIGKILL a
# start succeeds.
lock="$XDG_RUNTIME_DIR/$(basename "$velmora").lock"
# The holder execs into sleep so that its own process keeps the lock; it
# waits for the lock, which the probe below takes for a moment.
(exec 8>"$lock" && flock 8 && exec sleep 600) >/dev/null 2>&1 &
holder=$!
for _ in $(seq 50); do flock -n "$lock" true || break; sleep 0.1; done
set +e
timeout 20 "$velmora" >"$tmp/second" 2>&1
code=$?
set -e
[ "$code" -eq 0 ] || fail "second copy: exit code $code"
[ "$(cat "$tmp/second")" = "$(basename "$velmora") is running already (its lock \"$lock\" is held); this copy ends." ] ||
  { cat "$tmp/second"; fail "second copy did not say why it ends"; }
kill -KILL "$holder"
wait "$holder" 2>/dev/null || true
set +e
timeout 60 "$velmora" >"$tmp/third" 2>&1
code=$?
set -e
[ "$code" -eq 0 ] || { cat "$tmp/third"; fail "start after SIGKILL: exit code $code"; }
grep -qx "Sample game: the boot script runs." "$tmp/third" || { cat "$tmp/third"; fail "start after SIGKILL did not boot"; }
echo "boot-headless: ok"
