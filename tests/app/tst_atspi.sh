#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The window as a screen reader sees it, through AT-SPI on a private session bus and X server:
# names of the window and its controls, captions tied to them, and the hour boxes' names
# following a date changed from the keyboard.
# Usage: dbus-run-session -- tst_atspi.sh PROGRAM CHECK_SCRIPT
set -u
program=$1
check=$2
# Debian's own Python carries the AT-SPI bindings, whatever python3 comes first on the PATH.
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
  echo "SKIP   : python3-pyatspi or at-spi2-core missing (scripts/install-deps.sh installs them)"
  exit 77
fi

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$HOME"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
. "$(dirname "$0")/../../scripts/xvfb.sh"
bus=""
app=""
cleanup() {
  kill $app $bus "${XVFB_PID:-}" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb || { echo "FAIL!  : no private X server"; exit 1; }
export DISPLAY=:$DISPLAY_NUMBER
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
# Qt speaks to AT-SPI only when asked to, or when a screen reader runs.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >/dev/null 2>&1 &
app=$!
timeout 60 /usr/bin/python3 "$check"
