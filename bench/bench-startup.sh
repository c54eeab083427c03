#!/usr/bin/env bash
# Start-up time and peak memory beside a minimal Qt program, on a private X server.
set -euo pipefail
build=$1
here=$(dirname "$0")
work=$(mktemp -d)
export HOME=$work XDG_RUNTIME_DIR=$work TMPDIR=$work LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8
unset QT_QPA_PLATFORM
n=151
while [ -e /tmp/.X11-unix/X$n ]; do n=$((n + 1)); done
Xvfb :$n -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
/usr/bin/python3 "$here/startup.py" :$n "$build/app/tempadix" "$build/bench/bench_minimal_window"
