# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by scripts that need a private X server: start_xvfb sets DISPLAY_NUMBER and XVFB_PID.
# Xvfb picks a free display itself, so that parallel runs never share one. -noreset: a server
# that resets when its last client leaves refuses the next one for a moment.
start_xvfb() {
  local fifo
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  read -r -t 20 DISPLAY_NUMBER <"$fifo" || DISPLAY_NUMBER=""
  rm -f "$fifo"
  [ -n "$DISPLAY_NUMBER" ]
}
