#!/usr/bin/env bash
# Starts the program under a private X server and saves a screenshot of its window.
# Usage: scripts/screenshot.sh PROGRAM OUTPUT.png [xdotool commands run before the shot]
set -euo pipefail
program=$1; out=$2; shift 2
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 640x400x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $app $xvfb 2>/dev/null || true' EXIT
sleep 1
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
