#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The batch run's cost per week, 53 weeks in one PDF against one week: bench/bench-batch.sh BUILD
set -euo pipefail
build=${1:-build/release}
QT_QPA_PLATFORM=offscreen LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 TZ=Europe/Paris \
  "$build/bench/bench_batch" "${@:2}"
