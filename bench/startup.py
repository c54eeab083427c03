#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up benchmark: time from exec to the first top-level window being mapped, split by
phase, and peak resident memory, for Tempadix and for the bare Qt window, alternated in one run
on the same X server. Both programs mark the end of each phase on standard error when
TEMPADIX_STARTUP_MARKS is set (platform/runtime/startupmarks.h).
Usage: startup.py DISPLAY TEMPADIX MINIMAL [ROUNDS]"""
import os
import signal
import statistics
import subprocess
import sys
import time

from Xlib import X, display

TIME_BUDGET = 1.15
MEMORY_BUDGET = 1.15
# Each phase ends at a mark; the first starts at exec, the last ends when the window is mapped.
PHASES = [
    ("main", "loading libraries"),
    ("application", "QApplication"),
    ("translations", "translations"),
    ("running-copy", "running-copy check"),
    ("window", "building the window"),
    (None, "first show"),
]

disp_name, tempadix, minimal = sys.argv[1:4]
rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 15
os.environ["DISPLAY"] = disp_name
os.environ["TEMPADIX_STARTUP_MARKS"] = "1"
d = display.Display(disp_name)
root = d.screen().root
root.change_attributes(event_mask=X.SubstructureNotifyMask)
d.sync()


def now_ns():
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


def one_run(program):
    """Phase durations in seconds (None when a mark is missing) and peak memory in KiB."""
    while d.pending_events():
        d.next_event()
    start = now_ns()
    child = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    mapped = None
    deadline = start + 30 * 10**9
    while mapped is None and now_ns() < deadline:
        event = d.next_event()
        if event.type == X.MapNotify and not event.override:
            mapped = now_ns()
    # Let it settle so that peak memory includes the first paint, then end it.
    time.sleep(0.3)
    child.send_signal(signal.SIGTERM)
    errors = child.stderr.read().decode(errors="replace")
    _, _, usage = os.wait4(child.pid, 0)
    child.returncode = 0
    marks = {}
    for line in errors.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[0] == "startup-mark":
            marks.setdefault(fields[1], int(fields[2]))
    ends = [marks.get(name) if name else mapped for name, _ in PHASES]
    durations, previous = [], start
    for end in ends:
        durations.append(None if end is None or previous is None else (end - previous) / 1e9)
        previous = end
    total = None if mapped is None else (mapped - start) / 1e9
    return durations, total, usage.ru_maxrss


results = {"tempadix": [], "minimal": []}
for _ in range(rounds):
    for name, program in (("minimal", minimal), ("tempadix", tempadix)):
        results[name].append(one_run(program))


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else float("nan")


def summary(name):
    runs = results[name]
    phases = [median(r[0][i] for r in runs) for i in range(len(PHASES))]
    return phases, median(r[1] for r in runs), median(r[2] for r in runs)


p_min, t_min, m_min = summary("minimal")
p_app, t_app, m_app = summary("tempadix")
print(f"start-up breakdown, medians of {rounds} rounds (ms):")
print(f"  {'phase':<22}{'tempadix':>10}{'minimal':>10}{'extra':>10}")
for (_, label), a, m in zip(PHASES, p_app, p_min):
    print(f"  {label:<22}{a * 1000:>10.1f}{m * 1000:>10.1f}{(a - m) * 1000:>+10.1f}")
print(f"  {'exec to window mapped':<22}{t_app * 1000:>10.1f}{t_min * 1000:>10.1f}"
      f"{(t_app - t_min) * 1000:>+10.1f}")
time_ratio, mem_ratio = t_app / t_min, m_app / m_min
print(f"start-up to window shown: tempadix {t_app * 1000:.1f} ms, minimal {t_min * 1000:.1f} ms, "
      f"ratio {time_ratio:.2f} (budget {TIME_BUDGET:.2f})")
print(f"peak resident memory:     tempadix {m_app / 1024:.1f} MiB, minimal {m_min / 1024:.1f} MiB, "
      f"ratio {mem_ratio:.2f} (budget {MEMORY_BUDGET:.2f})")
ok = time_ratio <= TIME_BUDGET and mem_ratio <= MEMORY_BUDGET
print("within budget" if ok else "OVER BUDGET")
sys.exit(0 if ok else 1)
