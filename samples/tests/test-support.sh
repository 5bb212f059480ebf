# Sourced by the sample game's process tests.

# The game's sound goes to OpenAL Soft's null output: no sound card needed.
export ALSOFT_DRIVERS=null

# How long one wait of a test (a start of the game, a line, a window) may take
# before the test calls it a hang. It is never how long a wait should take: the
# tests wait for what the game prints or the display shows, and the game for
# frames, so a slow or busy machine only makes them slower.
hang_guard=300

# A home, data, settings and runtime folder of the test's own, removed at exit.
use_temporary_home() {
  tmp="$(mktemp -d)"
  trap 'stop_window_watch; rm -rf "$tmp"' EXIT
  export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run"
  mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

fail() { echo "$(basename "$0"): $*" >&2; exit 1; }

# The line of `velmora-prop print` for one key of a type and value: the stored
# form names keys by hash, learnt here from a file of our own.
key_line() {
  local prop="$1" file="$tmp/key.prop"
  rm -f "$file"
  "$prop" new "$file" && "$prop" set "$file" "$2" "$3" "$4" && "$prop" print "$file"
}

# Records the creation, mapping and destruction of every top-level window of
# $DISPLAY into FILE until the test ends; returns once the recorder listens.
watcher=""
watch_log=""
start_window_watch() {
  watch_log="$1"
  [ -n "${DISPLAY:-}" ] || fail "no X display"
  xev -root -event substructure -event property >"$watch_log" 2>&1 &
  watcher=$!
  for _ in $(seq $((hang_guard * 10))); do
    xprop -root -f _VELMORA_TEST 8s -set _VELMORA_TEST listening
    grep -q PropertyNotify "$watch_log" && return 0
    sleep 0.1
  done
  fail "the window recorder did not start"
}

# Returns once the recorder has written every event the X server made so far:
# a property set now comes after them all, so its own event closes the file.
sync_window_watch() {
  local before
  before=$(grep -c '(_VELMORA_TEST)' "$watch_log" || true)
  xprop -root -f _VELMORA_TEST 8s -set _VELMORA_TEST synced
  for _ in $(seq $((hang_guard * 10))); do
    [ "$(grep -c '(_VELMORA_TEST)' "$watch_log" || true)" -gt "$before" ] && return 0
    sleep 0.1
  done
  fail "the window recorder fell behind"
}

# Waits until the recorder shows LINE (as window_events prints it); false if
# it never does.
wait_for_window_event() {
  local line="$1"
  for _ in $(seq $((hang_guard * 10))); do
    window_events "$watch_log" | grep -qxF "$line" && return 0
    sleep 0.1
  done
  return 1
}

# Stops the recorder; with "sync", only once it has written everything so far.
stop_window_watch() {
  [ -z "$watcher" ] && return 0
  [ "${1:-}" = sync ] && sync_window_watch
  kill "$watcher" 2>/dev/null || true
  wait "$watcher" 2>/dev/null || true
  watcher=""
}

# From a recorder's FILE: "EVENT WINDOW" for each creation, mapping,
# unmapping and destruction of a top-level window, in order (the copies a
# client sends itself, marked synthetic, left out).
window_events() {
  awk '/^[A-Za-z]+ event,/ { name = /synthetic NO/ ? $1 : ""; next }
       name != "" {
         if (name ~ /^(CreateNotify|MapNotify|UnmapNotify|DestroyNotify)$/ && match($0, /window 0x[0-9a-f]+/))
           print name, substr($0, RSTART + 7, RLENGTH - 7)
         name = ""
       }' "$1"
}

# Sets the player's preferences FILE (made when missing) to a window of
# 320 x 180, so that the back buffer is that small.
small_window_prefs() {
  local prop="$1" file="$2"
  [ -f "$file" ] || "$prop" new "$file"
  "$prop" set "$file" Windowed bool 1
  "$prop" set "$file" "Window Size" Vector2 "320,180"
}

# Runs COMMAND... to its end, stopped as hung after $hang_guard seconds; its
# output in FILE, its exit code in `code`.
run_guarded() {
  local out="$1"
  shift
  set +e
  timeout "$hang_guard" "$@" >"$out" 2>&1
  code=$?
  set -e
}

# Starts COMMAND... in the background with its output in FILE; sets `pid`.
start_game() {
  local out="$1"
  shift
  "$@" >"$out" 2>&1 &
  pid=$!
}

# Waits until FILE holds the line LINE; false if it never does.
wait_for_line() {
  local file="$1" line="$2"
  for _ in $(seq $((hang_guard * 10))); do
    grep -qxF "$line" "$file" && return 0
    kill -0 "$pid" 2>/dev/null || { grep -qxF "$line" "$file"; return; }
    sleep 0.1
  done
  return 1
}

# Waits until the game started last shows a window titled TITLE on $DISPLAY;
# sets `info` to what xwininfo says of it. False if the game ends first or the
# window never shows.
wait_for_window() {
  local title="$1"
  for _ in $(seq $((hang_guard * 10))); do
    info=$(xwininfo -name "$title" 2>&1 || true)
    grep -q "Map State: IsViewable" <<<"$info" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# Waits for the game started last to end, killing it as hung after
# $hang_guard seconds; sets `code`.
finish_game() {
  # The guard polls, so it ends by itself soon after the game does.
  (for _ in $(seq $((hang_guard * 10))); do
    sleep 0.1
    kill -0 "$pid" 2>/dev/null || exit 0
  done
  kill -KILL "$pid") >/dev/null 2>&1 &
  local guard=$!
  set +e
  wait "$pid"
  code=$?
  set -e
  wait "$guard" 2>/dev/null || true
}
