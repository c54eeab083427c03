#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Rebuilds data/school-holidays.csv from the ministry's export of the school calendar.

Usage: school-holidays-from-export.py EXPORT [-o data/school-holidays.csv]

EXPORT is the JSON or CSV export of the dataset fr-en-calendrier-scolaire (fields description,
population, start_date, end_date, location, zones, annee_scolaire). Its quirks:
  - dates are Paris midnights written in UTC (2024-10-18T22:00:00+00:00 is 19 October); they are
    read as dates in Paris for every zone, overseas too, where the same instant is the day before;
  - the start is the holiday's first day, the end the day classes resume; a one-day bridge has
    both on its day;
  - summer comes twice, for pupils ("Élèves") and teachers ("Enseignants"): pupils count;
  - the summer of the last published year has no end (an empty end, an end no later than the
    start, or a "Début des Vacances d'Été" record): it is written without a resumption day.
The program reads the same export with --import-school-holidays; both follow these rules.
"""

import argparse
import collections
import csv
import datetime
import io
import json
import re
import sys
import unicodedata
import zoneinfo

PARIS = zoneinfo.ZoneInfo("Europe/Paris")

# Data file keys of the zones the program knows, by folded name as the export writes them.
ZONES = {
    "zone a": "A", "zone b": "B", "zone c": "C", "corse": "corse",
    "guadeloupe": "guadeloupe", "guyane": "guyane", "martinique": "martinique",
    "mayotte": "mayotte", "reunion": "reunion", "la reunion": "reunion",
}
ZONE_ORDER = ["A", "B", "C", "corse", "guadeloupe", "guyane", "martinique", "mayotte", "reunion"]

# CSV export headers (labels or field names) to field names.
CSV_FIELDS = {
    "description": "description", "population": "population",
    "date de debut": "start_date", "start_date": "start_date",
    "date de fin": "end_date", "end_date": "end_date",
    "academies": "location", "location": "location", "zones": "zones",
    "annee scolaire": "annee_scolaire", "annee_scolaire": "annee_scolaire",
}


class ExportError(Exception):
    pass


def folded(text):
    decomposed = unicodedata.normalize("NFD", text or "")
    return "".join(c for c in decomposed if unicodedata.category(c) != "Mn").lower().strip()


def paris_date(text):
    """The Paris date of an export date; None when there is none."""
    text = (text or "").strip()
    if not text:
        return None
    if len(text) == 10:
        return datetime.date.fromisoformat(text)
    when = datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))
    if when.tzinfo is None:
        return when.date()  # no offset written: already a Paris wall-clock time
    return when.astimezone(PARIS).date()


def kind_of(description, population):
    """(name, summer, start_only), or None for what is no pupils' holiday."""
    text = folded(description)
    if "enseignant" in folded(population) or "enseignant" in text:
        return None
    if "vacances" not in text and "pont" not in text:
        return None
    austral = "austral" in text
    start_only = text.startswith("debut des vacances")
    if "toussaint" in text:
        return "Vacances de la Toussaint", False, start_only
    if "noel" in text:
        return "Vacances de Noël", False, start_only
    if "hiver" in text and not austral:
        return "Vacances d'hiver", False, start_only
    if "printemps" in text:
        return "Vacances de printemps", False, start_only
    if "ascension" in text:
        return "Pont de l'Ascension", False, start_only
    if re.search(r"\bete\b", text) and not austral:
        return "Vacances d'été", True, start_only
    return " ".join(description.replace(",", " ").split()), False, start_only


def read_records(content):
    text = content.decode("utf-8-sig")
    stripped = text.lstrip()
    if stripped.startswith(("[", "{")):
        data = json.loads(text)
        if isinstance(data, dict):
            data = data.get("results", data.get("records", []))
        return [r.get("fields", r) if isinstance(r, dict) else {} for r in data]
    first_line = stripped.split("\n", 1)[0]
    reader = csv.reader(io.StringIO(stripped), delimiter=";" if ";" in first_line else ",")
    header = [CSV_FIELDS.get(folded(h), folded(h)) for h in next(reader, [])]
    if "description" not in header or "start_date" not in header:
        raise ExportError("ni un export JSON ni un export CSV du calendrier scolaire")
    return [dict(zip(header, row)) for row in reader if row]


def holidays_of(records):
    found = collections.defaultdict(collections.Counter)
    unknown = set()
    for number, record in enumerate(records, 1):
        if "description" not in record or "start_date" not in record:
            raise ExportError(f"l'enregistrement n° {number} n'a pas les champs description "
                              "et start_date")
        kind = kind_of(record["description"], record.get("population"))
        if kind is None:
            continue
        name, summer, start_only = kind
        start = paris_date(record["start_date"])
        end = paris_date(record.get("end_date"))
        if start is None:
            raise ExportError(f"l'enregistrement n° {number} n'a pas de date de début")
        if summer and (start_only or end is None or end <= start):
            resume = None
        elif end is None:
            raise ExportError(f"l'enregistrement n° {number} n'a pas de date de fin")
        else:
            resume = end if end > start else start + datetime.timedelta(days=1)
        zone = ZONES.get(folded(record.get("zones")))
        if zone is None:
            unknown.add(record.get("zones") or "?")
            continue
        found[(ZONE_ORDER.index(zone), start, name)][resume] += 1

    holidays = []
    for (order, start, name), resumes in sorted(found.items()):
        ends = [(count, r) for r, count in resumes.items() if r is not None]
        resume = max(ends)[1] if ends else None
        zone = ZONE_ORDER[order]
        last = holidays[-1] if holidays else None
        if last and last[0] == zone and last[1] == name and last[3] and start <= last[3]:
            last[3] = None if resume is None else max(resume, last[3])
            continue
        holidays.append([zone, name, start, resume])
    for before, after in zip(holidays, holidays[1:]):
        if before[0] == after[0] and (before[3] is None or after[2] < before[3]):
            raise ExportError(f"les « {before[1]} » et les « {after[1]} » de la zone "
                              f"{before[0]} se chevauchent")
    if not holidays:
        raise ExportError("aucune période de vacances scolaires")
    return holidays, sorted(unknown)


def data_file(holidays, source):
    lines = [
        "# Vacances scolaires françaises par zone, pour Tempadix.",
        "#",
        "# Données : « Le calendrier scolaire », ministère de l'Éducation nationale (jeu de données",
        "# fr-en-calendrier-scolaire), sous Licence Ouverte / Etalab 2.0 ; mises en forme pour ce",
        f"# programme depuis l'export « {source} » par scripts/school-holidays-from-export.py.",
        "# Une ligne par période : zone,nom,debut (premier jour sans classe),reprise (jour de",
        "# reprise des cours, vide quand elle n'est pas publiée).",
        "zone,nom,debut,reprise",
    ]
    for zone, name, start, resume in holidays:
        lines.append(f"{zone},{name},{start.isoformat()},{resume.isoformat() if resume else ''}")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("export")
    parser.add_argument("-o", "--output", help="fichier écrit (par défaut la sortie standard)")
    args = parser.parse_args()
    try:
        with open(args.export, "rb") as f:
            holidays, unknown = holidays_of(read_records(f.read()))
    except (OSError, ValueError, ExportError) as error:
        print(f"school-holidays-from-export : {args.export} : {error}", file=sys.stderr)
        return 1
    if unknown:
        print("school-holidays-from-export : zones laissées de côté : " + ", ".join(unknown),
              file=sys.stderr)
    text = data_file(holidays, args.export.rsplit("/", 1)[-1])
    if args.output:
        with open(args.output, "w", encoding="utf-8") as f:
            f.write(text)
    else:
        sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
