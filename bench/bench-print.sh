#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The print job's rendering time against the floor of a bare PDF writer: bench/bench-print.sh BUILD
set -euo pipefail
build=${1:-build/release}
QT_QPA_PLATFORM=offscreen LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 TZ=Europe/Paris \
  "$build/bench/bench_print" "${@:2}"
