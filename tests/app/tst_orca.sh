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

passed=0 failed=0 mark=1
# Presses keys, a moment apart as a user would; what Orca says from then on is heard().
press() {
  mark=$(($(wc -l <"$log") + 1))
  local k
  for k in "$@"; do xdotool key "$k"; sleep 0.4; done
}
heard() { bash "$speech" said "$log" "$mark"; }
# NAME PATTERN: Orca says, within a few seconds, something matching the extended regular
# expression (Orca is slower than the program, the more so on a busy machine).
expect() {
  local _
  for _ in $(seq 50); do
    if heard | grep -qiE -- "$2"; then
      passed=$((passed + 1)); echo "PASS   : $1"; return
    fi
    sleep 0.2
  done
  failed=$((failed + 1)); echo "FAIL!  : $1: heard «$(heard | tr '\n' '|')»"
}
# NAME PATTERN N: since the last keys, exactly N of the lines heard match.
count() {
  local n
  n=$(heard | grep -ciE -- "$2")
  if [ "$n" = "$3" ]; then
    passed=$((passed + 1)); echo "PASS   : $1"
  else
    failed=$((failed + 1)); echo "FAIL!  : $1: $n times in «$(heard | tr '\n' '|')»"
  fi
}
# NAME PATTERN TEXT: nothing in the text matches.
refute() {
  if printf '%s\n' "$3" | grep -qiE -- "$2"; then
    failed=$((failed + 1)); echo "FAIL!  : $1: heard «$(printf '%s' "$3" | tr '\n' '|')»"
  else
    passed=$((passed + 1)); echo "PASS   : $1"
  fi
}

for _ in $(seq 100); do
  window=$(xdotool search --name '^Tempadix \(version' 2>/dev/null | head -1)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "FAIL!  : the window never appeared"; exit 1; }
sleep 1
mark=$(($(wc -l <"$log") + 1))
# Without a window manager the window has the keyboard only once given it.
xdotool windowfocus --sync "$window"
weekday='(lundi|mardi|mercredi|jeudi|vendredi|samedi|dimanche)'
date="$weekday [0-9]{1,2} [^ ]+ [0-9]{4}"
expect "start-up names the date field and reads its date" "Date de début du planning.*$date"
first_date=$(heard | grep -oE "$date" | head -1)
press shift+Tab
expect "Shift+Tab goes to Aide" "Aide"
press Tab
expect "Tab to the date field names it" "Date de début du planning.*$date"
press Down
expect "a date stepped is read whole, weekday included" "^'?$date"
refute "a date stepped is read with its new value" "^'?$first_date'? ?$" "$(heard)"
press Tab Tab
expect "Tab reaches the first hour box by its day" "Heure de début, $weekday"
press Up
expect "an hour stepped is read with its new value" "^'?9'? ?$"
press ctrl+a 1 3 Tab
expect "a typed 13 brought back to 12 is said" "13 ramené à 12"
press Menu
expect "the Menu key in an hour box opens the window menu at its first command" \
  "Aperçu avant impression"
refute "the Menu key opens no editing menu" "(^|[^a-z])(Annuler|Copier|Coller|Tout sélectionner)" "$(heard)"
press Escape
press alt+u ctrl+a v i n g t
press ctrl+p
expect "a refused slot is said" "vingt"
press Return
# Without a window manager the window gets the keyboard back only when given it.
xdotool windowfocus --sync "$window"
expect "the focus is back on the slot field" "Durée rendez-vous \(mn\)"
press ctrl+a 2 0 alt+h
if [ $printing = 1 ]; then
  press ctrl+p
  expect "a week printed is said" "Semaine du $date envoyée à l.imprimante"
else
  echo "SKIP   : a week printed is said (needs root and cupsd for a private scheduler)"
fi
press ctrl+s
expect "the file dialog opens" "PDF"
sleep 1
press Return # the proposed name
expect "a week saved is said" "Semaine du $date enregistrée dans « planning-"
sleep 2
count "a week saved is said once" "enregistrée dans « planning-" 1
refute "back in the window, no dialog is announced" "dialogue sans focus" \
  "$(bash "$speech" said "$log")"

# Last, the settings dialog: what its lists and a refused value say.
xdotool windowfocus --sync "$window"
# A window given the keyboard by xdotool, with no window manager, is not one Orca follows until
# the focus moves in it.
press Tab
press ctrl+comma
expect "the settings open at their first field" "Réglages|Durée d.un rendez-vous"
press alt+z
expect "a list reached says its choice" "Aucune.{1,4}jours fériés nationaux"
press Down
expect "a zone chosen by the arrows is said" "Alsace-Moselle"
press alt+a
expect "the school zone's list says its choice" "(^'?|déroulante )Aucune\.?'? ?$"
press alt+s Down
expect "a numbering chosen by the arrows is said" "ISO 8601"
press alt+c Tab 2 5 colon 0 0 Return
expect "a refused value is said" "Fermeture du lundi"
sleep 2
count "a refused value is said once" "Il manque l.heure de fermeture" 1
press 1 9
sleep 1
refute "a mended value is read without its refusal" "Il manque" "$(heard)"
press Escape
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]
