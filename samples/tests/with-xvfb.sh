#!/usr/bin/env bash
# Runs COMMAND... with DISPLAY set to a virtual X server of its own, which
# takes a free display number itself (so runs in parallel never collide), and
# stops the server afterwards. Exits with the command's status. The screen is
# small: a game that starts full screen takes its size, and its frames stay
# cheap for a software rasterizer under the sanitizers.
#   with-xvfb.sh COMMAND...
set -euo pipefail
dir="$(mktemp -d)"
server=""
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 480x270x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
# Waits for the server's display number; the limit only stops a server that
# hangs.
for _ in $(seq 3000); do
  grep -q '^[0-9][0-9]*$' "$dir/display" && break
  kill -0 "$server" 2>/dev/null || { cat "$dir/log" >&2; echo "with-xvfb: the X server did not start" >&2; exit 1; }
  sleep 0.1
done
grep -q '^[0-9][0-9]*$' "$dir/display" || { echo "with-xvfb: the X server gave no display" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$dir/display")"
set +e
"$@"
code=$?
set -e
exit "$code"
