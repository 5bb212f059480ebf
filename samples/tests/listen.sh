#!/usr/bin/env bash
# Listens to the sample game: a headless run with OpenAL Soft's null output,
# then one whose sound goes to its wave writer (VELMORA_AUDIO_WAVE_FILE),
# which must print the same lines; listen.py then checks what the file holds
# against the order the lines give: the music, the movie's tone, the garden's
# chime, the keeper's line, his steps while the music plays, and the music
# faded out at the end.
#   listen.sh VELMORA GAME_DIR VELMORA_PROP KEY_FILE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
velmora="$1" game="$2" prop="$3"
export VELMORA_KEY_FILE="$4"
source "$here/test-support.sh"
use_temporary_home
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
cd "$game"

run_guarded "$tmp/null" "$velmora"
[ "$code" -eq 0 ] || { cat "$tmp/null"; fail "null output: exit code $code"; }
# The game's lines in the order the sounds must come.
expected_order="Sample game: the music plays.
Sample game: a chime rings for the garden.
Sample game: the keeper says its line.
Sample game: the music fades out.
Sample game: quitting."
[ "$(grep -xF "$expected_order" "$tmp/null")" = "$expected_order" ] ||
  { cat "$tmp/null"; fail "the sound lines are not there in their order"; }
# The second run is small: its picture does not matter here.
small_window_prefs "$prop" "$(find "$XDG_DATA_HOME" -name prefs.prop | head -1)"
run_guarded "$tmp/wave" env VELMORA_AUDIO_WAVE_FILE="$tmp/heard.wav" "$velmora"
[ "$code" -eq 0 ] || { cat "$tmp/wave"; fail "wave output: exit code $code"; }
! grep "VELMORA_AUDIO_WAVE_FILE" "$tmp/wave" || fail "the wave output was not used"
# The keeper walks round the crate while the talk runs: where that line
# falls among the talk's is the clock's, not the game's.
said() { grep '^Sample game:' "$1" | grep -vxF "Sample game: the keeper has walked round the crate."; }
[ "$(said "$tmp/null")" = "$(said "$tmp/wave")" ] ||
  { diff <(said "$tmp/null") <(said "$tmp/wave") || true; fail "the transcripts differ"; }
[ -s "$tmp/heard.wav" ] || fail "no wave file was written"
python3 "$here/listen.py" "$tmp/heard.wav" || fail "the run does not sound as its lines say"
echo "listen: ok"
