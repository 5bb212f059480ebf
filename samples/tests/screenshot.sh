#!/usr/bin/env bash
# The sample game's picture: frame 60 of a headless run (SDL's offscreen
# driver, OpenGL on Mesa's llvmpipe) in a small window, which the player's
# preferences set (a file the test writes before the start), compared with
# the checked-in reference within a tolerance. A screenshot run steps the game
# by exactly 1/30 s a frame, so frame 60 shows the keeper, mid-wave, his head
# turning toward the camera, at the same point of his walk round the crate on
# every machine, with the sign
# showing the greeting's words (its caption) and the keeper's subtitle at the
# foot of the picture. With the player's language French the same frame
# shows the French words and matches a second reference. Frames 84 and 90,
# after the wave and the line, differ only around the keeper, his path and
# his shadow, and in the subtitle (the player's question comes up). With
# "windowed", the same frame is also taken in a window on the X display it is
# given (the test starts it under with-xvfb.sh) and must match the headless
# picture. With "day", the keeper's day at the crate: frame 250 shows him
# standing beside it, facing and looking at the camera; frame 296 saying his
# line there, with its subtitle; frame 366 his hand on the crate's lid; each
# matches its reference; frame 420, after his day, the sign's farewell turned
# to its second page. Frames 250 and 296 differ only in his mouth and the
# subtitle, and frames 290 and 296, both during the line, only in his mouth.
# The references are hall.png, hall_french.png, day_look.png, day_line.png,
# day_reach.png and day_farewell.png in IMAGES.
#   screenshot.sh headless|windowed|day VELMORA GAME_DIR VELMORA_PROP KEY_FILE COMPARE IMAGES
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mode="$1" velmora="$2" game="$3" prop="$4" compare="$6" images="$7"
reference="$images/hall.png" french_reference="$images/hall_french.png"
export VELMORA_KEY_FILE="$5"
source "$here/test-support.sh"
use_temporary_home
export VELMORA_IMAGE_OUTPUT="${VELMORA_IMAGE_OUTPUT:-$PWD}"
frame=60
# The keeper's walk from its place to the crate's side and its shadow in
# frames 84 and 90 (x0 y0 x1 y1).
keeper_box="128 40 228 112"
# The subtitle at the foot of the picture.
subtitle_box="40 140 280 170"

cp -r "$game" "$tmp/game"
cd "$tmp/game"
# Written before each run (a run saves its own preferences over it), with
# the player's language when one is given.
user_prefs() {
  local folder="$XDG_DATA_HOME/Corvane Games/game" language="$1"
  mkdir -p "$folder"
  rm -f "$folder/prefs.prop"
  small_window_prefs "$prop" "$folder/prefs.prop"
  [ -z "$language" ] || "$prop" set "$folder/prefs.prop" "Game Language" String "$language"
}

# Takes frame $frame (or FRAME) into FILE with the video driver given, in
# the player's LANGUAGE when given, or fails with the transcript.
shoot() {
  local file="$1" driver="$2" frame="${3:-$frame}" language="${4:-}" code=0
  user_prefs "$language"
  if [ -n "$driver" ]; then
    SDL_VIDEODRIVER="$driver" SDL_AUDIODRIVER=dummy timeout "$hang_guard" "$velmora" --screenshot "$frame" "$file" \
      >"$file.out" 2>&1 || code=$?
  else
    (unset SDL_VIDEODRIVER; SDL_AUDIODRIVER=dummy timeout "$hang_guard" "$velmora" --screenshot "$frame" "$file") \
      >"$file.out" 2>&1 || code=$?
  fi
  [ "$code" -eq 0 ] || { cat "$file.out"; fail "$file: exit code $code"; }
  # Every frame of a screenshot run is a step of the game: the picture is of
  # that very frame.
  local taken
  taken=$(grep -xE "Screenshot of frame [0-9]+ written to \".*\"" "$file.out" | grep -F "\"$file\"" |
    sed 's/^Screenshot of frame \([0-9]*\) .*/\1/' || true)
  [ -n "$taken" ] && [ "$taken" -eq "$frame" ] || { cat "$file.out"; fail "$file: not written"; }
  grep -q "^Render device: OpenGL " "$file.out" || { cat "$file.out"; fail "$file: not drawn with OpenGL"; }
  grep -qx "sBackbufferWidth=320,sBackbufferHeight=180," "$file.out" || { cat "$file.out"; fail "$file: not 320 x 180"; }
}

if [ "$mode" = day ]; then
  # Around the keeper's mouth (his jaw, at his face's foot) and the
  # subtitle's panel at the foot of the picture (x0 y0 x1 y1).
  mouth_box="140 45 160 65"
  for frame in 250 290 296 366 420; do
    shoot "$tmp/day$frame.png" offscreen "$frame"
  done
  "$compare" "$tmp/day250.png" "$images/day_look.png" 12 40 || fail "the keeper looking at the camera differs from its reference"
  "$compare" "$tmp/day296.png" "$images/day_line.png" 12 40 || fail "the keeper's line differs from its reference"
  "$compare" "$tmp/day366.png" "$images/day_reach.png" 12 40 || fail "the keeper's reach differs from its reference"
  "$compare" "$tmp/day420.png" "$images/day_farewell.png" 12 40 || fail "the sign's farewell differs from its reference"
  # Standing, he moves only his jaw as his words show.
  "$compare" --changes-within $mouth_box $subtitle_box "$tmp/day250.png" "$tmp/day296.png" 12 15 ||
    fail "before and during his line more than his mouth and the subtitle change (frames 250 and 296)"
  "$compare" --changes-within $mouth_box "$tmp/day290.png" "$tmp/day296.png" 12 15 ||
    fail "during his line more than his mouth changes, or his mouth does not move (frames 290 and 296)"
  echo "screenshot day: ok"
  exit 0
fi

shoot "$tmp/headless.png" offscreen
# Rasterizing on another thread count, or a glyph's edge, moves a few pixels
# by a little; a missing mesh, light, shadow or text moves hundreds.
"$compare" "$tmp/headless.png" "$reference" 12 40 || fail "the headless picture differs from the reference"
if [ "$mode" = headless ]; then
  # The same frame in French: the caption and the subtitle in French words.
  shoot "$tmp/french.png" offscreen "$frame" FRENCH
  "$compare" "$tmp/french.png" "$french_reference" 12 40 || fail "the French picture differs from its reference"
  # The wave ends at frame 75 and the line's subtitle soon after; the keeper
  # walks on (and breathes in its mood) while the player's question comes up
  # as its subtitle, and nothing else moves.
  shoot "$tmp/frame84.png" offscreen 84
  shoot "$tmp/frame90.png" offscreen 90
  "$compare" --changes-within $keeper_box $subtitle_box "$tmp/frame84.png" "$tmp/frame90.png" 12 40 ||
    fail "after the wave the keeper does not walk on (frames 84 and 90), or more than he and the subtitle move"
fi
if [ "$mode" = windowed ]; then
  shoot "$tmp/windowed.png" ""
  grep -q '^Render device: OpenGL (.*) on the "x11" video driver$' "$tmp/windowed.png.out" ||
    { cat "$tmp/windowed.png.out"; fail "the windowed run did not draw in a window"; }
  cp "$tmp/headless.png" "$tmp/headless-reference.png"
  VELMORA_UPDATE_IMAGES=0 "$compare" "$tmp/windowed.png" "$tmp/headless-reference.png" 12 40 ||
    fail "the windowed picture differs from the headless one"
fi
echo "screenshot $mode: ok"
