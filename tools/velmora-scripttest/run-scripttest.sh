# Sourced by the check scripts.
#   run_scripttest VELMORA_SCRIPTTEST TEST.lua [DATA_FOLDER...]
# Runs one script test with its output in a temporary file (removed on exit):
# sets `actual` to that file and `code` to the exit code. Each further data
# folder's files are laid over the ones before.
run_scripttest() {
  local tool="$1" test="$2"
  shift 2
  local data=()
  for folder in "$@"; do
    data+=(--data "$folder")
  done
  actual="$(mktemp)"
  trap 'rm -f "$actual"' EXIT
  "$tool" "${data[@]}" "$test" >"$actual"
  code=$?
}
