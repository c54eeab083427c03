#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The rebuilding script on the hand-made export with the ministry's quirks: it writes what the
# program's import reads, in the data file's format, and nothing of the user's own import; a bad
# export writes nothing.
# Usage: school-holidays-from-export-test.sh SCRIPT PROGRAM FIXTURES_DIR
set -u
script=$1
export TEMPADIX="$2"
fixtures=$3
passed=0
failed=0

check() { # name condition-result [detail]
  if [ "$2" = 0 ]; then echo "PASS   : $1"; passed=$((passed + 1))
  else echo "FAIL!  : $1"; [ -n "${3:-}" ] && printf '%s\n' "$3"; failed=$((failed + 1)); fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The user has imported another zone before: the rebuilt file must not take it in.
export XDG_DATA_HOME="$work/user"
mkdir -p "$XDG_DATA_HOME/tempadix"
user_file=$XDG_DATA_HOME/tempadix/school-holidays.csv
printf 'zone,nom,debut,reprise\nreunion,Vacances de la 1re période,2025-10-11,2025-10-27\n' \
  >"$user_file"
cp "$user_file" "$work/user-before.csv"

expected="zone,nom,debut,reprise
A,Vacances de la Toussaint,2024-10-19,2024-11-04
A,Vacances d'été,2025-07-05,2025-09-01
A,Vacances d'été,2026-07-04,
B,Vacances de Noël,2024-12-21,2025-01-06
B,Vacances d'été,2026-07-04,
C,Vacances d'été,2022-07-08,2022-09-01
C,Pont de l'Ascension,2025-05-30,2025-05-31
guadeloupe,Vacances de Carnaval,2025-03-02,2025-03-06
reunion,Vacances d'hiver austral,2024-07-06,2024-08-19
reunion,Vacances d'hiver austral,2025-07-05,"

sh "$script" "$fixtures/school-export.json" -o "$work/out.csv" 2>"$work/err"
status=$?
rows=$(grep -v '^#' "$work/out.csv" 2>/dev/null)
check "export read as the program reads it" "$([ $status = 0 ] && [ "$rows" = "$expected" ]; echo $?)" \
  "status $status
$rows
$(cat "$work/err")"
check "licence attribution kept" "$(grep -q 'Licence Ouverte / Etalab 2.0' "$work/out.csv"; echo $?)"
check "the user's own import untouched" "$(cmp -s "$user_file" "$work/user-before.csv"; echo $?)"

sh "$script" "$fixtures/school-export.json" >"$work/stdout.csv" 2>/dev/null
check "written on standard output without -o" "$(cmp -s "$work/stdout.csv" "$work/out.csv"; echo $?)"

printf '[{"description": "Vacances de Noël", "zones": "Zone A"}]' >"$work/bad.json"
sh "$script" "$work/bad.json" -o "$work/bad.csv" 2>"$work/err"
status=$?
check "bad export refused, nothing written" \
  "$([ $status = 1 ] && [ ! -e "$work/bad.csv" ] && grep -q "n'a pas les champs" "$work/err"; echo $?)" \
  "status $status
$(cat "$work/err")"

echo "Totals: $passed passed, $failed failed"
[ $failed = 0 ]
