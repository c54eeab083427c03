#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak memory of a long batch run against a one-week run: the document goes to its target as it
# is drawn, so 5,000 weeks may take at most 1.25 times the memory of one week.
# bench/bench-memory.sh BUILD [WEEKS]
set -euo pipefail
build=$1
weeks=${2:-5000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_RUNTIME_DIR=$work TMPDIR=$work LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8
export QT_QPA_PLATFORM=offscreen
/usr/bin/python3 - "$build/app/tempadix" "$weeks" "$work" <<'PY'
import os, subprocess, sys

program, weeks, work = sys.argv[1], int(sys.argv[2]), sys.argv[3]
budget = 1.25


def peak_kib(args, stdout=subprocess.DEVNULL):
    child = subprocess.Popen([program] + args, stdout=stdout)
    _, status, usage = os.wait4(child.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"tempadix {' '.join(args)} failed")
    return usage.ru_maxrss


status = 0
for target in ("a file", "standard output"):
    def run(n):
        out = os.path.join(work, f"{n}.pdf") if target == "a file" else "-"
        return peak_kib(["--pdf", out, "--date", "2027-01-04", "--weeks", str(n)])
    one = min(run(1) for _ in range(3))
    many = run(weeks)
    ratio = many / one
    verdict = "ok" if ratio <= budget else "OVER BUDGET"
    print(f"PDF to {target}: 1 week {one / 1024:.1f} MiB, {weeks} weeks {many / 1024:.1f} MiB, "
          f"ratio {ratio:.2f} (budget {budget}) {verdict}")
    if ratio > budget:
        status = 1
sys.exit(status)
PY
