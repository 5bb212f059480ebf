# Sourced by the check scripts.
#   run_scripttest VELMORA_SCRIPTTEST TEST.lua [DATA_FOLDER]
# Runs one script test with its output in a temporary file (removed on exit):
# sets `actual` to that file and `code` to the exit code.
run_scripttest() {
  local tool="$1" test="$2"
  local data=()
  [ $# -lt 3 ] || data=(--data "$3")
  actual="$(mktemp)"
  trap 'rm -f "$actual"' EXIT
  "$tool" "${data[@]}" "$test" >"$actual"
  code=$?
}
