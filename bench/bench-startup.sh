#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up time and peak memory beside a minimal Qt program, on a private X server.
set -euo pipefail
build=$1
here=$(dirname "$0")
work=$(mktemp -d)
export HOME=$work XDG_RUNTIME_DIR=$work TMPDIR=$work LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8
unset QT_QPA_PLATFORM
. "$here/../scripts/xvfb.sh"
trap 'kill $XVFB_PID 2>/dev/null; rm -rf "$work"' EXIT
start_xvfb
/usr/bin/python3 "$here/startup.py" :$DISPLAY_NUMBER "$build/app/tempadix" "$build/bench/bench_minimal_window"
