#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Rebuilds the rows of data/school-holidays.csv from the ministry's school calendar (the JSON
# export of the dataset fr-en-calendrier-scolaire, or one of its iCalendar feeds).
#
# Usage: school-holidays-from-export.sh EXPORT [-o data/school-holidays.csv]
#
# The export is read by the program's own import (tempadix --import-school-holidays), so that
# the shipped file and a user's import follow the same reading of the ministry's quirks, kept in
# calendar/schoolholidaysimport.cpp alone. The import runs in a scratch data folder: the user's
# own imported calendar is neither read nor changed, and none of its zones ends up in the file.
# The file's header (sources, checks, reading choices) is written by hand: keep it when
# replacing the rows.
#
# The program run is $TEMPADIX, by default the one built by the default preset.
set -u

usage() {
  echo "usage : $0 EXPORT [-o FICHIER]" >&2
  exit 2
}

export_file=
output=
while [ $# -gt 0 ]; do
  case $1 in
    -o) [ $# -ge 2 ] || usage; output=$2; shift 2 ;;
    -o*) output=${1#-o}; shift ;;
    -*) usage ;;
    *) [ -z "$export_file" ] || usage; export_file=$1; shift ;;
  esac
done
[ -n "$export_file" ] || usage

program=${TEMPADIX:-$(dirname "$0")/../build/default/app/tempadix}
if [ ! -x "$program" ]; then
  echo "school-holidays-from-export : programme introuvable : $program (construire, ou TEMPADIX=...)" >&2
  exit 1
fi

scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
# The program's summary of what it read goes with the messages, apart from the file.
XDG_DATA_HOME=$scratch "$program" --import-school-holidays "$export_file" >&2 || exit 1
imported=$scratch/tempadix/school-holidays.csv
if [ -n "$output" ]; then
  cp "$imported" "$output"
else
  cat "$imported"
fi
