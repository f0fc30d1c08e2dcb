#!/usr/bin/env bash
# Runs a probe that must end through the fatal error: a message box titled
# "Pemrix", then exit code -1 (255 as the Linux exit status of wine64).
#
#   expect_fatal_error.sh WINE_RUN PREFIX PROBE [ARGS...]
set -u
wine_run=$1 prefix=$2 probe=$3
shift 3
[ -n "${DISPLAY:-}" ] || { echo "needs an X display (run under xvfb-run)"; exit 1; }

"$wine_run" --prefix "$prefix" "$probe" "$@" &
pid=$!
box=""
for _ in $(seq 1 150); do
  box=$(xdotool search --name '^Pemrix$' 2>/dev/null | head -n1)
  [ -n "$box" ] && break
  if ! kill -0 $pid 2>/dev/null; then
    wait $pid
    echo "FAIL: the probe ended with status $? before any message box appeared"
    exit 1
  fi
  sleep 0.2
done
if [ -z "$box" ]; then
  echo "FAIL: no message box appeared"
  kill $pid 2>/dev/null
  exit 1
fi
sleep 0.5
xdotool windowactivate --sync "$box" 2>/dev/null
xdotool key --window "$box" Return
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then
  echo "FAIL: the process did not end after the message box was closed"
  kill $pid
  exit 1
fi
wait $pid
status=$?
if [ $status -ne 255 ]; then echo "FAIL: exit status $status, expected 255 (-1)"; exit 1; fi
echo "1 passed, 0 failed"
