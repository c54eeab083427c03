#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes an iCalendar file into a Radicale collection folder, one resource per UID (a series
and the occurrences it moves travel together, as CalDAV wants), without going through the
server: 2,000 PUTs would cost the bench a minute.
Usage: caldav-load.py FILE.ics COLLECTION-FOLDER"""
import json
import os
import re
import sys

source, folder = sys.argv[1:3]
with open(source, encoding="utf-8", newline="") as f:
    text = f.read()
head = text[:text.index("BEGIN:VEVENT")]
zones = "".join(re.findall(r"BEGIN:VTIMEZONE\r\n.*?END:VTIMEZONE\r\n", head, re.S))
by_uid = {}
for event in re.findall(r"BEGIN:VEVENT\r\n.*?END:VEVENT\r\n", text, re.S):
    uid = re.search(r"^UID:(.*)\r$", event, re.M).group(1)
    by_uid.setdefault(uid, []).append(event)
os.makedirs(folder, exist_ok=True)
with open(os.path.join(folder, ".Radicale.props"), "w", encoding="utf-8") as f:
    json.dump({"tag": "VCALENDAR"}, f)
for number, events in enumerate(by_uid.values()):
    with open(os.path.join(folder, f"event-{number}.ics"), "w", encoding="utf-8", newline="") as f:
        f.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Cabinet//Agenda 4.2//FR\r\n"
                + zones + "".join(events) + "END:VCALENDAR\r\n")
