#!/usr/bin/env bash
# Opens the Standalone app in a virtual X display, saves a screenshot of its
# window and closes the app again; fails when the window does not appear,
# shows nothing, or the app does not quit cleanly.
#   screenshot.sh STANDALONE_APP OUTPUT_PNG
set -euo pipefail

app=$(realpath "$1")
output=$(realpath -m "$2")

# The app keeps settings in the home folder and, as root, in /var.
[ -n "${VELLUMOR_ISOLATED:-}" ] || exec "$(dirname "$0")/run-isolated.sh" "$0" "$app" "$output"

work=$(mktemp -d)
export HOME="$work/home"
mkdir -p "$HOME"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

display=":$((90 + RANDOM % 500))"
Xvfb "$display" -screen 0 1280x480x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do
  xwininfo -root > /dev/null 2>&1 && break
  sleep 0.1
done

"$app" > "$work/app.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 200); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"Vellumor"/ { print $1; exit }')
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "FAIL: the Vellumor window did not appear" >&2
  cat "$work/app.log" >&2
  exit 1
fi

# Let the editor paint its meters and knobs.
sleep 2
mkdir -p "$(dirname "$output")"
import -window "$window" "$output"

spread=$(identify -format "%[fx:standard_deviation]" "$output")
if awk "BEGIN { exit !($spread < 0.02) }"; then
  echo "FAIL: the screenshot is blank (standard deviation $spread)" >&2
  exit 1
fi

# The app quits through its message loop on an interrupt.
kill -INT "$app_pid"
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
  echo "FAIL: the app did not quit" >&2
  kill -KILL "$app_pid"
  exit 1
fi
status=0
wait "$app_pid" || status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: the app exited with status $status" >&2
  exit 1
fi
echo "screenshot of window $window written to $output"
