#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the program under a private X server and saves a screenshot of its window.
# Usage: scripts/screenshot.sh PROGRAM OUTPUT.png [xdotool commands run before the shot]
set -euo pipefail
program=$1; out=$2; shift 2
. "$(dirname "$0")/xvfb.sh"
app=""
trap 'kill $app $XVFB_PID 2>/dev/null || true' EXIT
start_xvfb || { echo "Xvfb n'a pas démarré" >&2; exit 1; }
display=:$DISPLAY_NUMBER
export DISPLAY=$display LANG=${LANG_OVERRIDE:-fr_FR.UTF-8} LC_ALL=${LANG_OVERRIDE:-fr_FR.UTF-8}
"$program" &
app=$!
for _ in $(seq 50); do
  win=$(xdotool search --name 'Tempadix \(version' 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.2
done
[ -n "${win:-}" ] || { echo "la fenêtre n'est pas apparue" >&2; exit 1; }
sleep 0.5
for cmd in "$@"; do eval "xdotool $cmd"; sleep 0.3; done
import -window "$win" "$out"
