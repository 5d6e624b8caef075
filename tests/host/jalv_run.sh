#!/usr/bin/env bash
# Runs the LV2 build in jalv, Debian's reference LV2 host, against a private
# JACK server with the dummy driver: plays a test signal through it, records
# the output and checks the recording.
#   jalv_run.sh LV2_FOLDER PLUGIN_URI WORK_FOLDER STATE_WRITER SIGNAL CHECK [PARAMETER=VALUE ...]
# SIGNAL is a wav_tool.py writer (write-noise, write-program), CHECK one of its
# checks (compare, check-compressed); the parameters reach the plug-in as a
# state that jalv loads at start-up, written by STATE_WRITER.
set -euo pipefail

# JACK keeps a machine-wide registry of its servers in /dev/shm and refuses
# to start once stale entries fill it: run apart from the rest of the machine.
[ -n "${VELLUMOR_ISOLATED:-}" ] || exec "$(dirname "$0")/../../scripts/run-isolated.sh" "$0" "$@"

lv2_folder=$1
plugin_uri=$2
work=$3
state_writer=$4
signal=$5
check=$6
shift 6
here=$(cd "$(dirname "$0")" && pwd)

mkdir -p "$work"
"$state_writer" "$work/state" "$plugin_uri" "$@"
export JACK_DEFAULT_SERVER="vellumor-test-$$"
export JACK_NO_AUDIO_RESERVATION=1
export LV2_PATH="$lv2_folder"
client="vellumor$$"

pids=()
cleanup() {
  exec 3>&- 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT

wait_for_port() {
  for _ in $(seq 100); do
    jack_lsp 2>/dev/null | grep -q "^$1\$" && return 0
    sleep 0.1
  done
  echo "FAIL: port $1 did not appear" >&2
  exit 1
}

jackd -n "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 512 > "$work/jackd.log" 2>&1 &
pids+=($!)
sleep 1

# jalv reads commands from its standard input and quits at its end: hold it
# open until the script ends.
rm -f "$work/jalv.in"
mkfifo "$work/jalv.in"
jalv -x -n "$client" -l "$work/state" "$plugin_uri" < "$work/jalv.in" > "$work/jalv.log" 2>&1 &
pids+=($!)
exec 3> "$work/jalv.in"
wait_for_port "$client:audio_out_2"

python3 "$here/wav_tool.py" "$signal" "$work/input.wav"
jack_rec -f "$work/output.wav" -d 7 "$client:audio_out_1" "$client:audio_out_2" > "$work/jack_rec.log" 2>&1 &
recorder=$!
sleep 0.5
# Zero-order hold at ratio 1 passes the samples unchanged.
JACK_PLAY_CONNECT_TO="$client:audio_in_%d" jack-play -c 3 "$work/input.wav" > "$work/jack-play.log" 2>&1
wait "$recorder"

python3 "$here/wav_tool.py" "$check" "$work/input.wav" "$work/output.wav"
