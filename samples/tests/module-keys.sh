#!/usr/bin/env bash
# The sample's module files as the tool wrote them at build time: the style
# module carries its base idle and the walk animator its five animation keys,
# each an animation-or-chore key naming nothing (an agent's own record names
# what he plays).
#   module-keys.sh VELMORA_PROP GAME_DIR KEY_FILE
set -euo pipefail
prop="$1" pack="$2/Pack"
export VELMORA_KEY_FILE="$3"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
animation_keys() {
  "$prop" print "$pack/$1" | awk -F '\t' '$2 == "AnimOrChore" { n++; if ($3 != "") bad++ } END { print n + 0, bad + 0 }'
}
[ "$(animation_keys module_style.prop)" = "1 0" ] || fail "module_style.prop: not one empty \"Style Base Idle\""
[ "$(animation_keys module_walk_animator.prop)" = "5 0" ] || fail "module_walk_animator.prop: not five empty animation keys"
# The walk animator's animation set is there too, empty.
"$prop" print "$pack/module_walk_animator.prop" | grep -q $'\tSet<String,less<String>>\t$' ||
  fail "module_walk_animator.prop: no empty animation set"
echo "module keys ok"
