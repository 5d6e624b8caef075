#!/usr/bin/env bash
# Runs a command with empty, private /tmp, /var and /dev/shm: as root, in a
# mount namespace of its own, so that what the command writes there (X
# sockets, JACK's server registry, settings common to all users) neither
# touches nor is disturbed by the rest of the machine. Other users run the
# command as it is.
#   run-isolated.sh COMMAND [ARGUMENT ...]
set -euo pipefail

export VELLUMOR_ISOLATED=1
if [ "$(id -u)" -ne 0 ]; then
  exec "$@"
fi
exec unshare --mount --propagation private \
  sh -c 'for folder in /tmp /var /dev/shm; do mount -t tmpfs vellumor "$folder"; done; exec "$@"' sh "$@"
