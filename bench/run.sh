#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every benchmark against a release build folder: bench/run.sh build/release
# Each bench/*.sh prints its measurements and its budget verdict.
set -euo pipefail
build=${1:-build/release}
here=$(dirname "$0")
status=0
for b in "$here"/bench-*.sh; do
  [ -e "$b" ] || continue
  echo "== $(basename "$b" .sh)"
  bash "$b" "$build" || status=1
done
exit $status
