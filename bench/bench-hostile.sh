#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Calendars made to stop the program: every one prints its week, ordinary events beside the
# hostile ones, within 2 seconds and 100 MiB more than the same week with the ordinary events
# alone. bench/bench-hostile.sh BUILD
set -euo pipefail
build=${1:-build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_RUNTIME_DIR=$work TMPDIR=$work LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8
export QT_QPA_PLATFORM=offscreen TZ=Europe/Paris
/usr/bin/python3 - "$build/app/tempadix" "$work" <<'PY'
import os, subprocess, sys, time

program, work = sys.argv[1], sys.argv[2]
seconds_budget, memory_budget_mib = 2.0, 100
week = "2026-12-14"


def cal(events):
    return ("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//FR\r\n" + "".join(events)
            + "END:VCALENDAR\r\n")


def ev(i, rule, start="20260105T090000"):
    return (f"BEGIN:VEVENT\r\nUID:e{i}@t\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:{start}\r\n"
            f"DTEND:{start[:9]}093000\r\nSUMMARY:Ev {i}\r\nRRULE:{rule}\r\nEND:VEVENT\r\n")


# An office's week: appointments of the printed week, and a weekly meeting.
ordinary = [f"BEGIN:VEVENT\r\nUID:o{i}@t\r\nDTSTAMP:20260101T000000Z\r\n"
            f"DTSTART;TZID=Europe/Paris:202612{14 + i % 5}T{8 + i % 10:02d}{i % 4 * 15:02d}00\r\n"
            f"DURATION:PT15M\r\nSUMMARY:Patient {i}\r\nEND:VEVENT\r\n" for i in range(40)]
ordinary.append("BEGIN:VEVENT\r\nUID:meeting@t\r\nDTSTAMP:20260101T000000Z\r\n"
                "DTSTART;TZID=Europe/Paris:20260108T120000\r\nDURATION:PT1H\r\n"
                "SUMMARY:Réunion\r\nRRULE:FREQ=WEEKLY;BYDAY=TH\r\nEND:VEVENT\r\n")

files = {
    "plain": cal(ordinary),
    "bysetpos": cal(ordinary + [ev(i, "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=366")
                                for i in range(30)]),
    "minutely": cal(ordinary + [ev(i, "FREQ=MINUTELY;COUNT=10000000") for i in range(1000)]),
    "secondly": cal(ordinary + [ev(i, "FREQ=SECONDLY") for i in range(1000)]),
    "count": cal(ordinary + [ev(i, "FREQ=DAILY;COUNT=100000") for i in range(10)]),
    "nested": cal(ordinary)[:-len("END:VCALENDAR\r\n")] + "BEGIN:VCALENDAR\r\n" * 200000
    + "END:VCALENDAR\r\n" * 200001,
}


def run(name):
    path = os.path.join(work, name + ".ics")
    with open(path, "w", encoding="utf-8") as out:
        out.write(files[name])
    begin = time.monotonic()
    child = subprocess.Popen([program, "--pdf", os.path.join(work, name + ".pdf"), "--date", week,
                              "--calendar", path], stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.monotonic() - begin
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"tempadix with {name}.ics failed")
    return elapsed, usage.ru_maxrss / 1024, len(files[name])


plain_seconds, plain_mib, _ = min(run("plain") for _ in range(3))
print(f"plain week: {plain_seconds:.2f} s, {plain_mib:.1f} MiB")
status = 0
for name in ("bysetpos", "minutely", "secondly", "count", "nested"):
    seconds, mib, size = run(name)
    over = seconds > seconds_budget or mib - plain_mib > memory_budget_mib
    print(f"{name + '.ics':14} {size / 1024:8.1f} KiB: {seconds:5.2f} s (budget {seconds_budget}),"
          f" {mib - plain_mib:+7.1f} MiB (budget +{memory_budget_mib})"
          f" {'OVER BUDGET' if over else 'ok'}")
    status |= over
sys.exit(status)
PY
