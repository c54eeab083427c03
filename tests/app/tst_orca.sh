#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a blind user hears: the window driven by keys with the Orca screen reader running, and the
# lines Orca would speak checked for their meaning (the words that matter, not whole lines, which
# differ between Orca versions).
# Usage: dbus-run-session -- tst_orca.sh PROGRAM
set -u
program=$1
here=$(dirname "$0")
speech=$here/orca-speech.sh
if ! command -v orca >/dev/null || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null \
   || [ ! -x /usr/libexec/at-spi-bus-launcher ] || ! command -v xdotool >/dev/null; then
  echo "SKIP   : Orca, python3-pyatspi, at-spi2-core or xdotool missing (scripts/install-deps.sh installs them)"
  exit 77
fi

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$HOME"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
. "$here/../../scripts/xvfb.sh"
. "$here/../../scripts/private-cups.sh"
bus="" orca="" app=""
cleanup() {
  kill $app 2>/dev/null
  [ -n "$orca" ] && bash "$speech" stop "$orca"
  kill $bus "${XVFB_PID:-}" 2>/dev/null
  stop_private_cups
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb || { echo "FAIL!  : no private X server"; exit 1; }
export DISPLAY=:$DISPLAY_NUMBER
/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
bus=$!
log=$work/orca.log
orca=$(bash "$speech" start "$log") || exit $?
sleep 3
printing=0
if [ "$(id -u)" = 0 ] && command -v cupsd >/dev/null && start_private_cups; then printing=1; fi
QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/app.log" 2>&1 &
app=$!

passed=0 failed=0
check() { # NAME PATTERN TEXT: the text heard matches the extended regular expression
  if printf '%s\n' "$3" | grep -qiE -- "$2"; then
    passed=$((passed + 1)); echo "PASS   : $1"
  else
    failed=$((failed + 1)); echo "FAIL!  : $1: heard «$(printf '%s' "$3" | tr '\n' '|')»"
  fi
}
refute() { # NAME PATTERN TEXT: nothing heard matches
  if printf '%s\n' "$3" | grep -qiE -- "$2"; then
    failed=$((failed + 1)); echo "FAIL!  : $1: heard «$(printf '%s' "$3" | tr '\n' '|')»"
  else
    passed=$((passed + 1)); echo "PASS   : $1"
  fi
}
# Presses keys, a second apart as a user would, and prints what Orca said meanwhile.
keys() {
  local from=$(($(wc -l <"$log") + 1)) k
  for k in "$@"; do xdotool key "$k"; sleep 0.4; done
  sleep 1.5
  bash "$speech" said "$log" "$from"
}

for _ in $(seq 100); do
  window=$(xdotool search --name '^Tempadix \(version' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "FAIL!  : the window never appeared"; exit 1; }
sleep 1
from=$(($(wc -l <"$log") + 1))
# Without a window manager the window has the keyboard only once given it.
xdotool windowfocus --sync "$window"
sleep 2
weekday='(lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche)'
date="$weekday [0-9]{1,2} [^ ]+ [0-9]{4}"
check "start-up names the date field and reads its date" "Date de début du planning.*$date" \
  "$(bash "$speech" said "$log" "$from")"
keys shift+Tab >/dev/null
check "Tab to the date field names it" "Date de début du planning.*$date" "$(keys Tab)"
check "a date stepped is read whole, weekday included" "^'?$date" "$(keys Down)"
said=$(keys Tab Tab)
check "Tab reaches the first hour box by its day" "Heure de début, $weekday" "$said"
check "an hour stepped is read" "^'?9'?$" "$(keys Up)"
keys ctrl+a 1 3 >/dev/null
check "a typed 13 brought back to 12 is said" "13 ramené à 12" "$(keys Tab)"
if [ $printing = 1 ]; then
  check "a week printed is said" "Semaine du $date envoyée à l.imprimante" "$(keys ctrl+p)"
else
  echo "SKIP   : a week printed is said (needs root and cupsd for a private scheduler)"
fi
keys ctrl+s >/dev/null # the file dialog, its proposed name taken with Enter
said=$(keys Return)
check "a week saved is said" "Semaine du $date enregistrée dans « planning-" "$said"
refute "back in the window after a save, no dialog is announced" "dialogue sans focus" \
  "$(bash "$speech" said "$log")"

echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
