#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs each libFuzzer harness for SECONDS (60 by default) from its seed corpus, after building
# them (make fuzz). The inputs it finds go to a folder under build/fuzz, never into the
# repository; a crash leaves its input there, the other harnesses still run, and the script ends
# with a failure.
set -euo pipefail

seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [SECONDS]" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# One harness: its name, its dictionary, then its seed folders.
run() {
  local name="$1" dict="$2"
  shift 2
  local work="build/fuzz/runs/$name"
  mkdir -p "$work/corpus" "$work/crashes"
  echo "== $name: $seconds s"
  # Undefined behaviour and leaks stop the run as a crash does; the new inputs go to the first
  # folder, the seeds are only read.
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build/fuzz/tests/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -dict="$dict" -print_final_stats=1 -artifact_prefix="$work/crashes/" \
    "$work/corpus" "$@" >"$work/log" 2>&1 || {
    tail -n 60 "$work/log" >&2
    echo "$name: failure; the input is kept in $work/crashes/" >&2
    return 1
  }
  grep -E '^(Done|stat::)' "$work/log" || true
}

status=0
run fuzz_icalendar tests/fuzz/icalendar.dict tests/fuzz/corpus/icalendar tests/calendar/data/ical \
  || status=1
# The shipped data file seeds the school-holiday readers too.
run fuzz_schoolholidays tests/fuzz/schoolholidays.dict tests/fuzz/corpus/schoolholidays data \
  || status=1
run fuzz_settings tests/fuzz/settings.dict tests/fuzz/corpus/settings || status=1
run fuzz_multistatus tests/fuzz/multistatus.dict tests/fuzz/corpus/multistatus || status=1
exit $status
