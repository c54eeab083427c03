#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the Orca screen reader (Debian package "orca") without audio and keeps, in a log file, every
# line it would speak, so that a test can check what a blind user hears.
#
#   orca-speech start LOG     starts Orca in the background and prints its process id; needs
#                             DISPLAY and a session bus (DBUS_SESSION_BUS_ADDRESS) on which the
#                             accessibility bus runs (/usr/libexec/at-spi-bus-launcher
#                             --launch-immediately), and the program under test started with
#                             QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
#   orca-speech said LOG [N]  prints the spoken lines of LOG, from its line N on (default 1):
#                             note `wc -l < LOG` before a key press, then read what followed it
#   orca-speech stop PID      stops the Orca started with that id
#
# Orca speaks in the language of LANG (fr_FR.UTF-8 for French). It refuses to start beside another
# Orca of the same user and spawns speech-dispatcher for audio: both are turned off here, and the
# debug file is line-buffered so that it can be read while Orca runs. Give Orca two or three seconds
# after start before the first key, and about a second after each key.
set -eu

start() {
  local log=$1
  : >"$log"
  command -v orca >/dev/null || { echo "orca-speech: Orca is not installed (apt-get install orca)" >&2; exit 77; }
  /usr/bin/python3 - "$log" >/dev/null 2>&1 <<'PY' &
import builtins, runpy, sys
sys.modules["speechd"] = None            # no audio here: no speech-dispatcher
log = sys.argv[1]
g = runpy.run_path("/usr/bin/orca", run_name="orca_speech")
main = g["main"]
main.__globals__["otherOrcas"] = lambda: []   # do not refuse or stop another test's Orca
real_open = builtins.open
main.__globals__["open"] = lambda f, m="r", *a, **k: real_open(f, m, buffering=1) if "w" in m or "a" in m else real_open(f, m, *a, **k)
sys.argv = ["orca", "--debug-file=" + log]
sys.exit(main())
PY
  echo $!
}

said() {
  local log=$1 from=${2:-1}
  tail -n +"$from" "$log" | awk '
    /^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9]+ - / { speech = ($0 ~ / - SPEECH OUTPUT: /); if (speech) sub(/^[0-9:.]+ - SPEECH OUTPUT: /, "") }
    speech { gsub(/\{.established.: False\}/, ""); gsub(/ voice=[a-z]+\{.*\}/, ""); if ($0 != "") print }'
}

case "${1:-}" in
  start) start "${2:?LOG}" ;;
  said) said "${2:?LOG}" "${3:-1}" ;;
  stop) kill "${2:?PID}" 2>/dev/null || true ;;
  *) sed -n '2,20p' "$0"; exit 2 ;;
esac
