#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The rebuilding script on a hand-made export with the ministry's quirks, as JSON and as CSV.

Usage: school-holidays-from-export-test.py SCRIPT FIXTURES_DIR
"""

import csv
import json
import os
import subprocess
import sys
import tempfile

script, fixtures = sys.argv[1], sys.argv[2]

# The same holidays the program's own import reads from this export (tst_schoolholidays).
EXPECTED = [
    "A,Vacances de la Toussaint,2024-10-19,2024-11-04",  # UTC midnight, winter-time end
    "A,Vacances d'été,2025-07-05,2025-09-01",  # pupils' end, not teachers'
    "A,Vacances d'été,2026-07-04,",  # no end published
    "B,Vacances de Noël,2024-12-21,2025-01-06",
    "B,Vacances d'été,2026-07-04,",  # "Début des Vacances d'Été"
    "C,Pont de l'Ascension,2025-05-30,2025-05-31",  # one-day bridge
    "guadeloupe,Vacances de Carnaval,2025-03-02,2025-03-06",  # Paris date, overseas
]

checks = failures = 0


def check(what, condition, detail=""):
    global checks, failures
    checks += 1
    if not condition:
        failures += 1
        print(f"FAIL: {what}\n{detail}", file=sys.stderr)


def run(path):
    return subprocess.run([sys.executable, script, path], capture_output=True, text=True)


def rows(output):
    lines = [line for line in output.splitlines() if line and not line.startswith("#")]
    return lines[1:] if lines and lines[0] == "zone,nom,debut,reprise" else None


json_path = os.path.join(fixtures, "school-export.json")
result = run(json_path)
check("JSON export read", result.returncode == 0 and rows(result.stdout) == EXPECTED,
      result.stdout + result.stderr)
check("unknown zone named", "Polynésie" in result.stderr, result.stderr)
check("licence attribution", "Licence Ouverte / Etalab 2.0" in result.stdout, result.stdout)

with tempfile.TemporaryDirectory() as scratch:
    # The CSV export: semicolons, the French column labels, empty end dates.
    with open(json_path, encoding="utf-8") as f:
        records = json.load(f)
    csv_path = os.path.join(scratch, "export.csv")
    labels = ["Description", "Population", "Date de début", "Date de fin", "Académies", "Zones",
              "annee_scolaire"]
    fields = ["description", "population", "start_date", "end_date", "location", "zones",
              "annee_scolaire"]
    with open(csv_path, "w", encoding="utf-8", newline="") as f:
        writer = csv.writer(f, delimiter=";")
        writer.writerow(labels)
        for record in records:
            writer.writerow([record[name] or "" for name in fields])
    result = run(csv_path)
    check("CSV export read", result.returncode == 0 and rows(result.stdout) == EXPECTED,
          result.stdout + result.stderr)

    bad_path = os.path.join(scratch, "bad.json")
    with open(bad_path, "w", encoding="utf-8") as f:
        f.write('[{"description": "Vacances de Noël", "zones": "Zone A"}]')
    result = run(bad_path)
    check("bad export refused", result.returncode == 1 and result.stdout == ""
          and "n'a pas les champs" in result.stderr, result.stdout + result.stderr)

print(f"{checks - failures} passed, {failures} failed")
sys.exit(1 if failures else 0)
