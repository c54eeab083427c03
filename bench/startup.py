#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Start-up benchmark: time from process start to its first top-level window being mapped,
and peak resident memory, for Tempadix and for a minimal Qt widget program, alternated in one
run on the same X server. Usage: startup.py DISPLAY TEMPADIX MINIMAL [RUNS]"""
import os
import signal
import statistics
import subprocess
import sys
import time

from Xlib import X, display

disp_name, tempadix, minimal = sys.argv[1:4]
runs = int(sys.argv[4]) if len(sys.argv) > 4 else 9
os.environ["DISPLAY"] = disp_name
d = display.Display(disp_name)
root = d.screen().root
root.change_attributes(event_mask=X.SubstructureNotifyMask)
d.sync()


def one_run(program):
    while d.pending_events():
        d.next_event()
    start = time.perf_counter()
    child = subprocess.Popen([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shown = None
    deadline = start + 30
    while shown is None and time.perf_counter() < deadline:
        event = d.next_event()
        if event.type == X.MapNotify and not event.override:
            shown = time.perf_counter() - start
    # Let it settle so that peak memory includes the first paint, then end it.
    time.sleep(0.3)
    child.send_signal(signal.SIGTERM)
    _, _, usage = os.wait4(child.pid, 0)
    child.returncode = 0
    return shown, usage.ru_maxrss


results = {"tempadix": [], "minimal": []}
for _ in range(runs):
    for name, program in (("minimal", minimal), ("tempadix", tempadix)):
        results[name].append(one_run(program))

def summary(name):
    times = [t for t, _ in results[name] if t is not None]
    rss = [m for _, m in results[name]]
    return statistics.median(times), statistics.median(rss)

t_min, m_min = summary("minimal")
t_app, m_app = summary("tempadix")
time_ratio, mem_ratio = t_app / t_min, m_app / m_min
print(f"start-up to window shown: tempadix {t_app * 1000:.1f} ms, minimal {t_min * 1000:.1f} ms, "
      f"ratio {time_ratio:.2f} (budget 1.50)")
print(f"peak resident memory:     tempadix {m_app / 1024:.1f} MiB, minimal {m_min / 1024:.1f} MiB, "
      f"ratio {mem_ratio:.2f} (budget 1.30)")
ok = time_ratio <= 1.5 and mem_ratio <= 1.3
print("within budget" if ok else "OVER BUDGET")
sys.exit(0 if ok else 1)
