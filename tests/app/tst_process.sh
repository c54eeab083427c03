#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program as a whole process under a private X server: closing the window ends it with
# status 0; a second copy hands over to the first, with its launch id, and ends with status 0,
# even when both start at the same instant; a copy on another display runs on its own; without
# any display start-up fails with status 1 and a French report.
# Usage: tst_process.sh PROGRAM CLOSE_WINDOW_SCRIPT
set -u
program=$1
close_window=$2
passed=0
failed=0

check() { # name condition-result
  if [ "$2" = 0 ]; then echo "PASS   : $1"; passed=$((passed + 1));
  else echo "FAIL!  : $1"; failed=$((failed + 1)); return 1; fi
}

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/runtime HOME=$work/home TMPDIR=$work/tmp
mkdir -m 700 -p "$XDG_RUNTIME_DIR" "$HOME" "$TMPDIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY DESKTOP_STARTUP_ID XDG_ACTIVATION_TOKEN

. "$(dirname "$0")/../../scripts/xvfb.sh"
cleanup() {
  kill "${first_xvfb:-}" "${XVFB_PID:-}" 2>/dev/null
  if declare -f stop_private_cups >/dev/null; then stop_private_cups; fi
  pkill -P $$ 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb || { echo "FAIL!  : no private X server"; exit 1; }
first_xvfb=$XVFB_PID
display=:$DISPLAY_NUMBER

find_window() { # [display] waits for the main window of a copy, prints its id
  for _ in $(seq 300); do
    w=$(DISPLAY=${1:-$display} xdotool search --name '^Tempadix \(version 2\.01\)$' 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

wait_exit() { # pid -> sets status to its exit status, or "running" after 30 s
  status=running
  for _ in $(seq 300); do
    if ! kill -0 "$1" 2>/dev/null; then wait "$1"; status=$?; return; fi
    sleep 0.1
  done
}

# Closing the window.
DISPLAY=$display "$program" 2>"$work/first.err" &
first=$!
win=$(find_window); check "the window appears" $? || cat "$work/first.err"
DISPLAY=$display /usr/bin/python3 "$close_window" "$win"
wait_exit $first
[ "$status" = 0 ]; check "closing the window ends with status 0 (got $status)" $?

count_windows() { # [display]
  DISPLAY=${1:-$display} xdotool search --name '^Tempadix \(version 2\.01\)$' 2>/dev/null | wc -l
}

# A second copy, launched with a start-up id as a desktop launcher gives one.
DISPLAY=$display "$program" 2>"$work/first.err" &
first=$!
win=$(find_window); check "the first copy shows its window" $?
DISPLAY=$display DESKTOP_STARTUP_ID=launcher/tempadix/7-0-host_TIME42 "$program" \
  2>"$work/second.err" &
second=$!
wait_exit $second
[ "$status" = 0 ]; check "a second copy ends with status 0 (got $status)" $?
kill -0 $first 2>/dev/null; check "the first copy goes on running" $?
count=$(count_windows)
[ "$count" = 1 ]; check "only one window is shown (got $count)" $?
id=$(DISPLAY=$display xprop -id "$win" _NET_STARTUP_ID 2>/dev/null)
[ "$id" = '_NET_STARTUP_ID(UTF8_STRING) = "launcher/tempadix/7-0-host_TIME42"' ]
check "the first copy's window takes the second copy's start-up id (got $id)" $?
kill $first 2>/dev/null; wait $first 2>/dev/null

# Two copies started at the same instant, as a double click on a menu entry does, each time in
# a fresh runtime folder: one of them ends with status 0, the other keeps its window.
runtime=$XDG_RUNTIME_DIR
good_rounds=0
for round in $(seq 10); do
  export XDG_RUNTIME_DIR=$work/runtime-$round
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  DISPLAY=$display "$program" 2>"$work/race-a.err" &
  a=$!
  DISPLAY=$display "$program" 2>"$work/race-b.err" &
  b=$!
  ended="" kept=""
  for _ in $(seq 300); do
    if ! kill -0 $a 2>/dev/null; then ended=$a kept=$b; break; fi
    if ! kill -0 $b 2>/dev/null; then ended=$b kept=$a; break; fi
    sleep 0.1
  done
  status=none
  [ -n "$ended" ] && { wait $ended; status=$?; }
  find_window >/dev/null
  count=$(count_windows)
  if [ "$status" = 0 ] && kill -0 $kept 2>/dev/null && [ "$count" = 1 ]; then
    good_rounds=$((good_rounds + 1))
  else
    echo "  round $round: exit status $status, $count window(s)"
    cat "$work/race-a.err" "$work/race-b.err"
    kill $a $b 2>/dev/null; wait $a $b 2>/dev/null
    break
  fi
  kill $a $b 2>/dev/null; wait $a $b 2>/dev/null
done
export XDG_RUNTIME_DIR=$runtime
[ $good_rounds = 10 ]; check "double starts leave exactly one copy ($good_rounds rounds of 10)" $?

# The same user on a second display: a start there shows its own window and leaves the first.
if start_xvfb; then
  other=:$DISPLAY_NUMBER
  DISPLAY=$display "$program" 2>"$work/first.err" &
  first=$!
  find_window >/dev/null; check "a copy runs on the first display" $? || cat "$work/first.err"
  DISPLAY=$other "$program" 2>"$work/other.err" &
  second=$!
  find_window "$other" >/dev/null; check "a start on a second display shows its own window" $?
  kill -0 $first 2>/dev/null; check "the copy on the first display goes on running" $?
  count=$(count_windows)
  [ "$count" = 1 ]; check "the first display keeps its one window (got $count)" $?
  kill $first $second 2>/dev/null; wait $first $second 2>/dev/null
else
  echo "FAIL!  : no second private X server"; failed=$((failed + 1))
fi

# A socket that another user planted where a running copy would listen is not taken for one.
if [ "$(id -u)" = 0 ]; then
  socket="$XDG_RUNTIME_DIR/tempadix-$(id -u)-x11-${display#:}.socket"
  rm -f "$socket" # left by the copy killed above
  /usr/bin/python3 - "$socket" <<'PY' &
import os, pwd, socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
os.chown(sys.argv[1], pwd.getpwnam("nobody").pw_uid, -1)
s.listen(5)
s.settimeout(20)
try:
    while True:
        c, _ = s.accept()
        c.recv(64)
        c.sendall(b"ok\n")
        c.close()
except OSError:
    pass
PY
  impostor=$!
  for _ in $(seq 50); do [ -S "$socket" ] && break; sleep 0.1; done
  DISPLAY=$display "$program" 2>"$work/third.err" &
  third=$!
  find_window >/dev/null; check "a socket of another user does not stop the start-up" $? || cat "$work/third.err"
  kill $third $impostor 2>/dev/null; wait $third $impostor 2>/dev/null
  rm -f "$socket"
else
  echo "SKIP   : a socket of another user (needs root to plant one)"
fi

# A close request while the print service keeps silent: the program ends at once, with status
# 0, and nothing of the job it was sending prints later.
if [ "$(id -u)" = 0 ] && command -v cupsd >/dev/null && command -v xdotool >/dev/null; then
  . "$(dirname "$0")/../../scripts/private-cups.sh"
  if start_private_cups; then
    DISPLAY=$display "$program" 2>"$work/stall.err" &
    stalled=$!
    win=$(find_window)
    DISPLAY=$display press_imprimer "$win"
    wait_private_cups_job 30; check "a first week prints" $? || private_cups_log
    printed=$(md5sum <"$PRIVATE_CUPS_OUT")
    kill -STOP "$PRIVATE_CUPS_PID"
    DISPLAY=$display press_imprimer "$win"
    sleep 1 # the job is under way, waiting for the silent scheduler
    DISPLAY=$display /usr/bin/python3 "$close_window" "$win"
    started=$(date +%s%N)
    status=running
    for _ in $(seq 100); do
      if ! kill -0 $stalled 2>/dev/null; then wait $stalled; status=$?; break; fi
      sleep 0.05
    done
    elapsed=$((($(date +%s%N) - started) / 1000000))
    # Under the sanitizers their own leak check at exit takes seconds of its own.
    limit=2000
    if [ -n "${ASAN_OPTIONS:-}" ]; then limit=10000; fi
    [ "$status" = 0 ] && [ "$elapsed" -lt "$limit" ]
    check "closing while the scheduler is silent ends with status 0 within $limit ms (got $status after $elapsed ms)" $? || cat "$work/stall.err"
    kill -CONT "$PRIVATE_CUPS_PID"
    sleep 2 # the scheduler reads what was left for it
    completed=$(HOME=$PRIVATE_CUPS_HOME lpstat -W completed -o 2>/dev/null | wc -l)
    [ "$completed" = 1 ] && [ "$(md5sum <"$PRIVATE_CUPS_OUT")" = "$printed" ]
    check "nothing more prints once the scheduler answers again (completed jobs: $completed)" $?
    kill $stalled 2>/dev/null
  else
    check "a private scheduler starts" 1
  fi
  stop_private_cups
else
  echo "SKIP   : closing while the scheduler is silent (needs root, cupsd and xdotool)"
fi

# No display at all.
env -u DISPLAY -u WAYLAND_DISPLAY "$program" >"$work/none.out" 2>"$work/none.err"
status=$?
[ "$status" = 1 ]; check "no display ends with status 1 (got $status)" $?
grep -q "^Exception EOSError dans le module $(basename "$program") à [0-9A-F]\{8\}\.$" "$work/none.err"
check "the start-up failure is reported in French" $?
nb=$(printf '\302\240') # the non-breaking space of French typography
grep -q "^tempadix${nb}: sans affichage, «${nb}tempadix --pdf FICHIER${nb}» et «${nb}tempadix --print${nb}» fonctionnent\.$" "$work/none.err"
check "a hint tells that --pdf and --print need no display" $?
! grep -qi "qt\.\|Reinstalling\|plugin" "$work/none.err"
check "none of Qt's English lines reach standard error" $? || cat "$work/none.err"
env -u DISPLAY -u WAYLAND_DISPLAY QT_LOGGING_RULES="qt.qpa.*=true" "$program" >/dev/null 2>"$work/rules.err"
grep -q "^qt\.qpa\." "$work/rules.err"
check "QT_LOGGING_RULES brings Qt's lines back" $?

echo "Totals: $passed passed, $failed failed"
[ $failed = 0 ]
