#!/usr/bin/env bash
# The sample game in the player's language: the player's preferences
# (written before the start) name the language. "FRENCH", in capitals, is
# stored back lower-cased and gives the French words: the hall dialog's
# lines come from Localized/french/hall_french.landb, and the keeper's
# greeting shows as a French subtitle between the line's begin and end, as
# does his line at the crate after the talk.
# "german", which has neither a folder nor a database, falls back to the
# English words and is stored back as "english".
#   languages.sh VELMORA GAME_DIR VELMORA_PROP KEY_FILE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
velmora="$1" game="$2" prop="$3"
export VELMORA_KEY_FILE="$4"
source "$here/test-support.sh"
use_temporary_home
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
cd "$game"
prefs="$XDG_DATA_HOME/Corvane Games/game/prefs.prop"

# Runs the game (drawn by the recording device: only its words matter here)
# with the player's "Game Language" set to LANGUAGE, into FILE.
play_in() {
  local language="$1" out="$2"
  mkdir -p "$(dirname "$prefs")"
  rm -f "$prefs"
  small_window_prefs "$prop" "$prefs"
  "$prop" set "$prefs" "Game Language" String "$language"
  run_guarded "$out" "$velmora" --recording-device
  [ "$code" -eq 0 ] || { cat "$out"; fail "$language: exit code $code"; }
}

# The talk's lines of a run, from its begin to its end.
talk_of() {
  grep -a '^Sample game:' "$1" | sed -n '/the keeper.s talk begins/,/the keeper.s talk ends/p' |
    grep -av "garden is added\|chime\|walked round"
}

talk() {
  printf '%s\n' "Sample game: the keeper's talk begins." \
    "Sample game: a line of hall.dlog begins." \
    "Sample game: Keeper says \"$1\"" \
    "Sample game: the subtitle ends." \
    "Sample game: a line of hall.dlog ends." \
    "Sample game: the keeper offers 2 choices." \
    "Sample game: the first choice is taken." \
    "Sample game: a line of hall.dlog begins." \
    "Sample game: Player says \"$2\"" \
    "Sample game: the subtitle ends." \
    "Sample game: a line of hall.dlog ends." \
    "Sample game: the keeper's talk is over." \
    "Sample game: the keeper's talk ends."
}

# What the keeper says at the crate, once the talk is over.
line_of() {
  grep -a '^Sample game: Keeper says' "$1" | tail -1
}

# The stored language, as velmora-prop prints it.
stored_language_is() {
  "$prop" print "$prefs" | grep -qxF "$(key_line "$prop" "Game Language" String "$1")"
}

play_in FRENCH "$tmp/french"
# The fonts draw Latin-1, which the lines keep: "invité" has the byte 0xe9.
[ "$(talk_of "$tmp/french")" = "$(talk $'Bienvenue dans la salle, cher invit\xe9 !' 'Parlez-moi du jardin.')" ] ||
  { cat "$tmp/french"; fail "French: not the French words in the talk's order"; }
[ "$(line_of "$tmp/french")" = "Sample game: Keeper says \"Voyons ce que contient cette caisse.\"" ] ||
  { cat "$tmp/french"; fail "French: the line at the crate is not in French"; }
grep -aqF 'Enabled Localized directory ' "$tmp/french" || { cat "$tmp/french"; fail "French: its folder is not enabled"; }
stored_language_is french || { "$prop" print "$prefs"; fail "French: \"FRENCH\" is not stored back as \"french\""; }

play_in german "$tmp/german"
[ "$(talk_of "$tmp/german")" = "$(talk 'Welcome to the hall, traveller!' 'Tell me about the garden.')" ] ||
  { cat "$tmp/german"; fail "German: not the English words in the talk's order"; }
[ "$(line_of "$tmp/german")" = "Sample game: Keeper says \"Now, let us see what this crate holds.\"" ] ||
  { cat "$tmp/german"; fail "German: the line at the crate is not in English"; }
! grep -aqF 'Enabled Localized directory ' "$tmp/german" || { cat "$tmp/german"; fail "German: a folder was enabled"; }
stored_language_is english || { "$prop" print "$prefs"; fail "German: the language is not stored back as \"english\""; }
echo "languages: ok"
