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
silent=
trap 'kill $XVFB_PID $silent 2>/dev/null; rm -rf "$work"' EXIT
start_xvfb
status=0
echo "without a settings file:"
/usr/bin/python3 "$here/startup.py" :$DISPLAY_NUMBER "$build/app/tempadix" "$build/bench/bench_minimal_window" || status=1
# An office's full settings file: read, applied to the window and its printer chosen, all before
# the first frame, within the same budget (the spooler is not asked until something prints). Its
# school zone and its calendar, a busy office's year of 2,000 events, are only named there: the
# school holidays and the calendar file are read at the first print, never before the window
# shows.
mkdir -p "$work/.config/tempadix"
"$build/bench/bench_batch" --write-calendar "$work/agenda.ics"
cat > "$work/.config/tempadix/tempadix.conf" <<CONF
[planning]
slot=15
hours=9,9,9,9,9,8,8
zone=alsace-moselle
holiday-names=true
week-numbers=iso
opening=lun-ven=8:00-19:00,sam=9:00-12:30
breaks=lun-mar=12:30-14:00,mer=12:00-13:00+16:00-16:30,jeu-ven=12:30-14:00,sam=
closed=dim
school-zone=B
calendar=$work/agenda.ics

[printing]
printer=Accueil
duplex=true
CONF
echo "with a settings file:"
/usr/bin/python3 "$here/startup.py" :$DISPLAY_NUMBER "$build/app/tempadix" "$build/bench/bench_minimal_window" || status=1
# The same office whose calendar is on a server that takes the connection and never answers:
# the window shows as soon, since no server is asked before the first print.
port_file=$work/silent-port
/usr/bin/python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(64)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
held = []
while True:
    held.append(s.accept())
' "$port_file" &
silent=$!
while [ ! -s "$port_file" ]; do sleep 0.1; done
sed -i "s|^calendar=.*|calendar=http://127.0.0.1:$(cat "$port_file")/agenda.ics|" "$work/.config/tempadix/tempadix.conf"
echo "with the calendar on a server that never answers:"
/usr/bin/python3 "$here/startup.py" :$DISPLAY_NUMBER "$build/app/tempadix" "$build/bench/bench_minimal_window" || status=1
exit $status
