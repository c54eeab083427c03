#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A year of plannings (53 weeks in one PDF) with a busy office's calendar of 2,000 events read
# from a CalDAV collection on a Radicale of this machine, against the same calendar read from
# its file: bench/bench-caldav.sh BUILD
set -euo pipefail
build=${1:-build/release}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
export HOME=$work XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config XDG_CONFIG_DIRS=
export QT_QPA_PLATFORM=offscreen LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 TZ=Europe/Paris
server=
trap '[ -n "$server" ] && kill $server 2>/dev/null && wait $server; rm -rf "$work"' EXIT
if [ ! -x /usr/bin/radicale ]; then
  echo "radicale missing: scripts/install-deps.sh installs it"
  exit 1
fi
"$build/bench/bench_batch" --write-calendar "$work/agenda.ics"
/usr/bin/python3 "$here/caldav-load.py" "$work/agenda.ics" "$work/store/collection-root/cabinet/agenda"
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat > "$work/radicale.conf" <<CONF
[server]
hosts = 127.0.0.1:$port
[auth]
type = none
[storage]
filesystem_folder = $work/store
[logging]
level = warning
CONF
/usr/bin/radicale --config "$work/radicale.conf" >"$work/radicale.log" 2>&1 &
server=$!
address=http://127.0.0.1:$port/cabinet/agenda/
/usr/bin/python3 - "$build/app/tempadix" "$work" "$address" <<'PY'
import os
import socket
import statistics
import subprocess
import sys
import time
import urllib.request

program, work, address = sys.argv[1:4]
BUDGET = 1.5
deadline = time.monotonic() + 30
host, port = address.split("/")[2].split(":")
while True:
    try:
        socket.create_connection((host, int(port)), timeout=1).close()
        break
    except OSError:
        if time.monotonic() > deadline:
            sys.exit("radicale did not start")
        time.sleep(0.2)
# Radicale builds its own cache of the collection at the first question that reads its
# events, which takes longer than anything measured: asked here once, with time to spare.
query = (b'<?xml version="1.0" encoding="utf-8"?><C:calendar-query xmlns:D="DAV:" '
         b'xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop><D:getetag/></D:prop><C:filter>'
         b'<C:comp-filter name="VCALENDAR"><C:comp-filter name="VEVENT"><C:time-range '
         b'start="20261201T000000Z" end="20280201T000000Z"/></C:comp-filter></C:comp-filter>'
         b'</C:filter></C:calendar-query>')
urllib.request.urlopen(urllib.request.Request(address, data=query, method="REPORT", headers={
    "Depth": "1", "Content-Type": "application/xml"}), timeout=600).read()


def run(calendar):
    begin = time.monotonic()
    done = subprocess.run([program, "--pdf", os.path.join(work, "year.pdf"), "--date",
                           "2027-01-04", "--weeks", "53", "--calendar", calendar],
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    elapsed = time.monotonic() - begin
    if done.returncode != 0 or "calendrier" in done.stderr.lower():
        sys.exit(f"tempadix with {calendar} failed: {done.stderr.strip()}")
    return elapsed


run(address)
files, servers = [], []
for _ in range(5):
    files.append(run(os.path.join(work, "agenda.ics")))
    servers.append(run(address))
ratio = statistics.median(servers) / statistics.median(files)
print(f"53 weeks, 2,000 events: {statistics.median(servers):.2f} s from the CalDAV collection,"
      f" {statistics.median(files):.2f} s from the file, ratio {ratio:.2f} (budget {BUDGET})"
      f" {'OVER BUDGET' if ratio > BUDGET else 'ok'}")
sys.exit(ratio > BUDGET)
PY
