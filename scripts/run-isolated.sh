#!/usr/bin/env bash
# Runs a command apart from the rest of the machine: as root, in a mount
# namespace of its own with an empty /dev/shm (where JACK keeps its registry
# of servers) and an empty /var (where settings common to all users go), so
# that the command neither touches nor is disturbed by what is there. /var is
# left alone when the project itself lies under it. Other users run the
# command as it is.
#   run-isolated.sh COMMAND [ARGUMENT ...]
set -euo pipefail

export VELLUMOR_ISOLATED=1
if [ "$(id -u)" -ne 0 ]; then
  exec "$@"
fi

project=$(cd "$(dirname "$0")/.." && pwd -P)
folders="/dev/shm"
case "$project/" in
  /var/*) ;;
  *) folders="$folders /var" ;;
esac
exec unshare --mount --propagation private \
  sh -c 'for folder in '"$folders"'; do mount -t tmpfs vellumor "$folder"; done; exec "$@"' sh "$@"
