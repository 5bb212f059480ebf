#!/usr/bin/env bash
# The player's preferences under faults, with the sample game headless:
#  1. two starts in a row killed with SIGKILL after their preferences were
#     made afresh leave the player's file in "prefs.prop.bak", and so do a
#     clean start (that saves no game) and a third killed one after them:
#     what the engine wrote stays marked until the player's own save;
#  2. a settings folder that takes no file (the start-up mark cannot be
#     cleared) makes no start reset the preferences, and each start says so
#     in one line;
#  3. an unreadable "prefs.prop" that cannot be copied is never saved over;
#  4. a start whose user data folder cannot be made leaves "prefs.prop" in
#     the game's folder; the next start with a good folder makes it the
#     user's own file, which from then on is the one read and saved.
#   prefs-faults.sh VELMORA GAME_DIR VELMORA_PROP VELMORA_ENCIPHER KEY_FILE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
velmora="$1" game="$2" prop="$3" encipher="$4"
export VELMORA_KEY_FILE="$5"
source "$here/test-support.sh"
use_temporary_home
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
settings="$XDG_CONFIG_HOME/Corvane Games/settings.prop"

fresh_game() {
  rm -rf "$tmp/game"
  cp -r "$game" "$tmp/game"
}
run_to_end() {
  (cd "$tmp/game" && start_game "$tmp/$1" "$velmora" && finish_game && [ "$code" -eq 0 ]) ||
    { cat "$tmp/$1"; fail "$1: the start did not end with 0"; }
}
user_prefs() { echo "$XDG_DATA_HOME/Corvane Games/game/$1"; }
has_key() { "$prop" print "$1" 2>/dev/null | grep -qxF "$(key_line "$prop" "$2" "$3" "$4")"; }
mark_unfinished() {
  "$prop" set "$settings" 'krv\initializationInProgress' String true >/dev/null
}

# 1. Kills during two starts in a row.
fresh_game
run_to_end first
"$prop" set "$(user_prefs prefs.prop)" "Volume Music" float 0.25 >/dev/null
mark_unfinished
"$encipher" "$here/prefs/hang_startup.lua" "$tmp/game/hang_startup.lenc"
killed_start() {
  "$prop" new "$tmp/game/Pack/prefs_hang.prop"
  "$prop" set "$tmp/game/Pack/prefs_hang.prop" "Project Script" String hang_startup.lua >/dev/null
  cd "$tmp/game"
  start_game "$tmp/$1" "$velmora"
  wait_for_line "$tmp/$1" "Hang fixture: hanging." || { cat "$tmp/$1"; fail "$1: never hung"; }
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true
  cd "$tmp"
  rm "$tmp/game/Pack/prefs_hang.prop"
}
killed_start second
killed_start third
has_key "$(user_prefs prefs.prop.bak)" "Volume Music" float 0.25 ||
  fail "after two killed starts the player's preferences are gone"
# A start that finishes without saving a game: the sample game's own boot
# script saves one, which is the player's own save and ends the mark.
cp "$tmp/game/_boot.lenc" "$tmp/boot.lenc"
"$encipher" "$here/prefs/quit_boot.lua" "$tmp/game/_boot.lenc"
run_to_end fourth
cp "$tmp/boot.lenc" "$tmp/game/_boot.lenc"
[ -e "$(user_prefs prefs.prop.reset)" ] || fail "a finished start ended the reset mark"
mark_unfinished
killed_start fifth
has_key "$(user_prefs prefs.prop.bak)" "Volume Music" float 0.25 ||
  fail "a reset after a finished start replaced the player's backup"

# 2. Settings that take no file: no reset, one line per start.
rm -rf "$XDG_DATA_HOME"/* "$XDG_CONFIG_HOME"/*
fresh_game
run_to_end first
"$prop" set "$(user_prefs prefs.prop)" "Volume Music" float 0.25 >/dev/null
mark_unfinished
mkdir "$XDG_CONFIG_HOME/Corvane Games/.settings.prop.tmp"
for start in second third; do
  run_to_end "$start"
  [ "$(grep -c "Settings folder \"$XDG_CONFIG_HOME/Corvane Games/\" cannot be opened for writing" "$tmp/$start")" -eq 1 ] ||
    { cat "$tmp/$start"; fail "$start: not one line about the settings folder"; }
done
has_key "$(user_prefs prefs.prop)" "Volume Music" float 0.25 ||
  fail "with settings that cannot be written the player's preferences were reset"
rmdir "$XDG_CONFIG_HOME/Corvane Games/.settings.prop.tmp"

# 3. An unreadable file that cannot be copied stays as it is.
rm -rf "$XDG_DATA_HOME"/* "$XDG_CONFIG_HOME"/*
fresh_game
run_to_end first
printf 'damaged preferences' >"$(user_prefs prefs.prop)"
mkdir "$(user_prefs prefs.prop.bak)"
run_to_end second
[ "$(cat "$(user_prefs prefs.prop)")" = "damaged preferences" ] || fail "the unreadable file was saved over"

# 4. A user data folder that cannot be made, then a good one.
rm -rf "$XDG_DATA_HOME"/* "$XDG_CONFIG_HOME"/*
fresh_game
good_data="$XDG_DATA_HOME"
export XDG_DATA_HOME="$tmp/not-a-folder"
printf 'x' >"$XDG_DATA_HOME"
run_to_end first
stray=$(find "$tmp/game" -name prefs.prop | head -1)
[ -n "$stray" ] || { cat "$tmp/first"; fail "the first start saved no preferences anywhere"; }
has_key "$stray" "Usage Launch Count" int 1 || fail "the fallback file does not count the first launch"
stray_bytes=$(cksum <"$stray")
export XDG_DATA_HOME="$good_data"
run_to_end second
has_key "$(user_prefs prefs.prop)" "Usage Launch Count" int 2 ||
  { cat "$tmp/second"; fail "the second start's preferences are not the user's own, carrying the first"; }
run_to_end third
has_key "$(user_prefs prefs.prop)" "Usage Launch Count" int 3 || fail "the third start did not read the user's own file"
[ "$(cksum <"$stray")" = "$stray_bytes" ] || fail "the installation's copy was still written"
echo "prefs-faults: ok"
