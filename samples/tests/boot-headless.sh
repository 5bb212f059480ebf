#!/usr/bin/env bash
# Boots the sample game headless on SDL's offscreen driver, as a player's
# first start with `scripts/run --headless` would, and checks its transcript
# (it draws with OpenGL; its scenes open with their agents), exit code,
# settings and preferences; then a start without a video driver, which must
# end at once with 0 and its box, and one with another copy holding the
# instance lock, which must end at once with 0 and say so; then starts on the
# dummy driver, which makes no OpenGL context, and with --recording-device
# (and LipSync 2.0 switched off), which must both draw with the recording
# device and say why; then a screenshot run.
#   boot-headless.sh VELMORA GAME_DIR VELMORA_PROP KEY_FILE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
velmora="$1" game="$2" prop="$3"
export VELMORA_KEY_FILE="$4"
source "$here/test-support.sh"
use_temporary_home
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# A first start is full screen: here the offscreen driver's one display mode,
# 1024 x 768, the dearest run of the test.
cd "$game"
run_guarded "$tmp/out" "$velmora"
cat "$tmp/out"
[ "$code" -eq 0 ] || fail "exit code $code, expected 0"
grep -qx "Creating preferences!" "$tmp/out" || fail "no \"Creating preferences!\" line"
# The game ships every file a start opens, its render settings among them.
! grep "^Failed to open" "$tmp/out" || fail "a normal start misses a file"
# The render device says which device draws, and makes its back buffer.
[ "$(grep -c "^Render device: " "$tmp/out")" -eq 1 ] || fail "not one line says which render device draws"
grep -q '^Render device: OpenGL (.*) on the "offscreen" video driver$' "$tmp/out" ||
  fail "the offscreen driver does not draw with OpenGL"
grep -q "^sBackbufferWidth=[0-9]*,sBackbufferHeight=[0-9]*,$" "$tmp/out" || fail "no back buffer was made"
# The boot script, the hall's own function once the scene is open (the music
# starts), the garden's callback once it is added (a chime), the keeper's
# talk as he walks, his greeting and the player's question shown as
# subtitles in English (their create and destroy events), then the keeper's
# day: his walk round the crate (checked apart: it comes while the talk
# runs), his arrival beside it, his look at the camera, his line at the crate
# with its subtitle, his reach for the crate's lid and its end; the sign's
# farewell on two pages, turned to the second while the music fades; the hall's thread
# after its wait and his day, once the music has faded out; then the crate is
# saved where it was moved, moved on, and the save loaded: the restored start
# finds it where it was saved.
expected="Sample game: the boot script runs.
Sample game: the hall is open with 12 agents: Crate, Crate Lid, Eye, Floor, Hall.scene, Keeper, Lantern, Lantern Shadows, Screen, Sign, Subtitle, Sun.
Sample game: the music plays.
Sample game: the keeper's talk begins.
Sample game: the garden is added with 3 agents; open scenes: Hall.scene, Garden.scene.
Sample game: a chime rings for the garden.
Sample game: a line of hall.dlog begins.
Sample game: Keeper says \"Welcome to the hall, traveller!\"
Sample game: the subtitle ends.
Sample game: a line of hall.dlog ends.
Sample game: the keeper offers 2 choices.
Sample game: the first choice is taken.
Sample game: a line of hall.dlog begins.
Sample game: Player says \"Tell me about the garden.\"
Sample game: the subtitle ends.
Sample game: a line of hall.dlog ends.
Sample game: the keeper's talk is over.
Sample game: the keeper's talk ends.
Sample game: the keeper arrives at the crate.
Sample game: the keeper looks at the camera.
Sample game: the keeper says its line.
Sample game: Keeper says \"Now, let us see what this crate holds.\"
Sample game: the subtitle ends.
Sample game: the keeper reaches for the crate's lid.
Sample game: the keeper's reach ends.
Sample game: the sign says farewell on 2 pages.
Sample game: the music fades out.
Sample game: the sign shows page 2 of 2.
Sample game: the crate is at (0.50 0.00 0.25).
Sample game: saved as crate.save.
Sample game: the crate moves on to (-0.50 0.00 -0.25).
Sample game: loading the save.
Sample game: restored, the hall is open again with the crate at (0.50 0.00 0.25).
Sample game: quitting."
# He walks round the crate while the talk runs: that line comes anywhere
# between the talk's begin and his arrival, once.
walked="Sample game: the keeper has walked round the crate."
lines=$(grep '^Sample game:' "$tmp/out")
[ "$(grep -cxF "$walked" <<<"$lines")" -eq 1 ] || fail "the keeper did not walk round the crate once"
[ "$(sed -n '/talk begins/,/arrives at the crate/p' <<<"$lines" | grep -cxF "$walked")" -eq 1 ] ||
  fail "the keeper walked round the crate outside the talk and his arrival"
[ "$(grep -vxF "$walked" <<<"$lines")" = "$expected" ] || fail "the game's lines are not the expected ones"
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
# (on stderr without a display): the limit is short because the start must
# not wait for anything.
set +e
(unset DISPLAY WAYLAND_DISPLAY; SDL_VIDEODRIVER=no-such-driver timeout 20 "$velmora") >"$tmp/novideo" 2>&1
code=$?
set -e
[ "$code" -eq 0 ] || { cat "$tmp/novideo"; fail "without video: exit code $code"; }
[ "$(cat "$tmp/novideo")" = "Corvane Games: Please install Direct3D." ] || { cat "$tmp/novideo"; fail "without video: not the box"; }

# A second copy while another process holds the lock ends at once (the
# limit is short for that), with 0 and the line that says why; once that
# process is killed with SIGKILL a start succeeds.
lock="$XDG_RUNTIME_DIR/$(basename "$velmora").lock"
# The holder execs into sleep so that its own process keeps the lock; it
# waits for the lock, which the probe below takes for a moment.
(exec 8>"$lock" && flock 8 && exec sleep 600) >/dev/null 2>&1 &
holder=$!
for _ in $(seq $((hang_guard * 10))); do flock -n "$lock" true || break; sleep 0.1; done
set +e
timeout 20 "$velmora" >"$tmp/second" 2>&1
code=$?
set -e
[ "$code" -eq 0 ] || fail "second copy: exit code $code"
[ "$(cat "$tmp/second")" = "$(basename "$velmora") is running already (its lock \"$lock\" is held); this copy ends." ] ||
  { cat "$tmp/second"; fail "second copy did not say why it ends"; }
kill -KILL "$holder"
wait "$holder" 2>/dev/null || true
# This start is on the dummy driver, which makes no OpenGL context.
run_guarded "$tmp/third" env SDL_VIDEODRIVER=dummy "$velmora"
[ "$code" -eq 0 ] || { cat "$tmp/third"; fail "start after SIGKILL: exit code $code"; }
grep -qx "Sample game: the boot script runs." "$tmp/third" || { cat "$tmp/third"; fail "start after SIGKILL did not boot"; }
grep -q '^Render device: the recording device (no OpenGL context on the "dummy" video driver: .*)$' "$tmp/third" ||
  { cat "$tmp/third"; fail "the dummy driver does not say it draws with the recording device"; }

# Asked for on the command line, the recording device draws even where OpenGL
# works. This run's player switches LipSync 2.0 off: the keeper's mouth then
# follows his line key by key, and the game runs the same.
"$prop" set "$prefs" "Enable LipSync 2.0" bool 0
run_guarded "$tmp/forced" "$velmora" --recording-device
[ "$code" -eq 0 ] || { cat "$tmp/forced"; fail "--recording-device: exit code $code"; }
grep -qx "Sample game: quitting." "$tmp/forced" || { cat "$tmp/forced"; fail "--recording-device: the game did not run"; }
[ "$(grep '^Sample game:' "$tmp/forced" | grep -vxF "$walked")" = "$expected" ] ||
  { cat "$tmp/forced"; fail "with LipSync 2.0 off the game's lines are not the expected ones"; }
grep -qx "Render device: the recording device (asked for with --recording-device)" "$tmp/forced" ||
  { cat "$tmp/forced"; fail "--recording-device: not the recording device"; }
# A screenshot run writes the picture of the frame it names at the back
# buffer's size, then ends by itself; a bad frame number is refused at once.
# The player's window is made small, so that the frames are cheap.
small_window_prefs "$prop" "$prefs"
run_guarded "$tmp/shot" "$velmora" --screenshot 2 "$tmp/shot.png"
[ "$code" -eq 0 ] || { cat "$tmp/shot"; fail "--screenshot: exit code $code"; }
grep -qx "Screenshot of frame [0-9]* written to \"$tmp/shot.png\"" "$tmp/shot" ||
  { cat "$tmp/shot"; fail "--screenshot: no line says the picture was written"; }
[ "$(head -c 8 "$tmp/shot.png" | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] || fail "--screenshot: not a PNG"
size=$(od -An -tu1 -j16 -N8 "$tmp/shot.png" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
backbuffer=$(sed -n 's/^sBackbufferWidth=\([0-9]*\),sBackbufferHeight=\([0-9]*\),$/\1x\2/p' "$tmp/shot" | tail -1)
[ "$size" = "$backbuffer" ] || fail "--screenshot: the picture is $size, the back buffer $backbuffer"
run_guarded "$tmp/badshot" "$velmora" --screenshot soon "$tmp/bad.png"
[ "$code" -eq 2 ] && grep -q "^--screenshot takes a frame number" "$tmp/badshot" ||
  { cat "$tmp/badshot"; fail "--screenshot with a bad frame: exit code $code"; }
echo "boot-headless: ok"
