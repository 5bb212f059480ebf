#!/usr/bin/env bash
# The sample game headless under start conditions the player does not choose:
#  1. no XDG_RUNTIME_DIR: the instance lock lives in a folder of this user's
#     alone; a second copy says why it ends; a folder of that name that is
#     another user's is not used, and the game still starts, saying so;
#  2. a backslash in the installation folder's path (legal on Linux);
#  3. a key file that is missing, empty or of the wrong length ends the start
#     with the key's box and a non-zero code.
#   start-conditions.sh VELMORA GAME_DIR KEY_FILE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
velmora="$1" game="$2"
export VELMORA_KEY_FILE="$3"
source "$here/test-support.sh"
use_temporary_home
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
name="$(basename "$velmora")"
booted="Sample game: the boot script runs."

run_game() {
  local out="$1" here="$PWD"
  shift
  cd "$game"
  run_guarded "$tmp/$out" "$@" "$velmora"
  cd "$here"
}

# 1. The lock without a runtime folder.
unset XDG_RUNTIME_DIR
export TMPDIR="$tmp/shared-tmp"
mkdir -p "$TMPDIR"
private="$TMPDIR/velmora-$(id -u)"
run_game first
[ "$code" -eq 0 ] && grep -qxF "$booted" "$tmp/first" || { cat "$tmp/first"; fail "no start with the lock in a private folder"; }
[ -f "$private/$name.lock" ] || fail "the lock is not in \"$private\""
[ "$(stat -c %a "$private")" = 700 ] || fail "the lock's folder lets others in"
[ ! -e "$TMPDIR/$name.lock" ] || fail "a lock was made in the shared temporary folder"
(exec 8>"$private/$name.lock" && flock 8 && exec sleep 600) >/dev/null 2>&1 &
holder=$!
for _ in $(seq $((hang_guard * 10))); do flock -n "$private/$name.lock" true || break; sleep 0.1; done
run_game second
kill -KILL "$holder"
wait "$holder" 2>/dev/null || true
[ "$code" -eq 0 ] || fail "second copy: exit code $code"
[ "$(cat "$tmp/second")" = "$name is running already (its lock \"$private/$name.lock\" is held); this copy ends." ] ||
  { cat "$tmp/second"; fail "the second copy did not say why it ends"; }
if [ "$(id -u)" -eq 0 ]; then
  # A folder of that name that another user made is not trusted.
  rm -rf "$private"
  mkdir -m 700 "$private"
  chown nobody "$private"
  run_game third
  [ "$code" -eq 0 ] && grep -qxF "$booted" "$tmp/third" || { cat "$tmp/third"; fail "another user's folder stopped the game"; }
  grep -qF "$name: the folder for its lock is another user's or open to others; starting without the lock." "$tmp/third" ||
    { cat "$tmp/third"; fail "no line about the lock's folder"; }
  rm -rf "$private"
fi
export XDG_RUNTIME_DIR="$tmp/run"

# 2. A backslash in the installation's path.
export XDG_DATA_HOME="$tmp/data-backslash"
install="$tmp/My\\Games/Title"
mkdir -p "$install"
cp -r "$game"/. "$install/"
cd "$install"
run_guarded "$tmp/backslash" "$velmora"
cd "$tmp"
[ "$code" -eq 0 ] && grep -qxF "$booted" "$tmp/backslash" || { cat "$tmp/backslash"; fail "a backslash in the path stopped the game"; }
[ -f "$XDG_DATA_HOME/Corvane Games/Title/prefs.prop" ] || fail "no preferences in the user folder \"Title\""
[ "$(ls "$XDG_DATA_HOME/Corvane Games")" = "Title" ] || { ls -R "$XDG_DATA_HOME"; fail "a stray user folder was made"; }

# 3. Keys that cannot be read.
printf '' >"$tmp/empty.key"
printf 'short' >"$tmp/short.key"
for key in "$tmp/missing.key" "$tmp/empty.key" "$tmp/short.key" "$tmp"; do
  run_game key env VELMORA_KEY_FILE="$key"
  [ "$code" -ne 0 ] && [ "$code" -ne 124 ] || { cat "$tmp/key"; fail "key \"$key\": exit code $code"; }
  grep -qF "Could not read the game's key!" "$tmp/key" || { cat "$tmp/key"; fail "key \"$key\": no box"; }
  grep -qF "Engine key unavailable: " "$tmp/key" || { cat "$tmp/key"; fail "key \"$key\": no cause"; }
done
echo "start-conditions: ok"
