# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads the running program's window through AT-SPI, as a screen reader does, and checks it.
Prints a QtTest-like line per check and a closing count; exits 1 when a check fails."""
import subprocess
import sys
import time

import pyatspi

results = {"passed": 0, "failed": 0}


def check(name, ok, detail=""):
    results["passed" if ok else "failed"] += 1
    print(("PASS   : " if ok else "FAIL!  : ") + name + ("" if ok else " " + detail))


def wait_for(get, tries=100):
    for _ in range(tries):
        value = get()
        if value:
            return value
        time.sleep(0.1)
    return get()


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Tempadix":
            return app
    return None


def nodes(root):
    found = [root]
    for child in root:
        if child is not None:
            found += nodes(child)
    return found


# Roles by number: their names change between AT-SPI versions ("push button" became "button").
def by_role(root, role):
    return [n for n in nodes(root) if n.getRole() == role]


def targets(node, relation):
    return [r.getTarget(i) for r in node.getRelationSet() if r.getRelationType() == relation
            for i in range(r.getNTargets())]


app = wait_for(application, tries=300)  # a sanitizer build starts slowly
if app is None:
    check("the program appears to screen readers", False)
    sys.exit(1)
frame = wait_for(lambda: [n for n in app if n is not None and n.name == "Tempadix (version 2.01)"])
check("the window is named after its title", bool(frame))
if not frame:
    sys.exit(1)
frame = frame[0]
check("the window reads as a frame", frame.getRole() == pyatspi.ROLE_FRAME, frame.getRoleName())

spins = wait_for(lambda: by_role(frame, pyatspi.ROLE_SPIN_BUTTON))
names = [s.name for s in spins]
check("the date field is named", "Date de début du planning" in names, repr(names))
hours = [n for n in names if n.startswith("Heure de début, ")]
check("seven hour boxes, each named after its own day", len(set(hours)) == 7, repr(hours))
combos = by_role(frame, pyatspi.ROLE_COMBO_BOX)
check("the slot field is named, not by its text",
      [c.name for c in combos] == ["Durée rendez-vous (mn)"], repr([c.name for c in combos]))
buttons = sorted(b.name for b in by_role(frame, pyatspi.ROLE_PUSH_BUTTON))
check("the buttons are named", buttons == ["Aide", "Imprimer"], repr(buttons))

labels = {l.name: l for l in by_role(frame, pyatspi.ROLE_LABEL)}
for caption, role in (("Date de début du planning", pyatspi.ROLE_SPIN_BUTTON),
                      ("Durée rendez-vous (mn)", pyatspi.ROLE_COMBO_BOX)):
    label = labels.get(caption)
    tied = label is not None and [t.getRole() for t in
                                  targets(label, pyatspi.RELATION_LABEL_FOR)] == [role]
    check("« %s » labels its control" % caption, tied)
first_hour = next(s for s in spins if s.name.startswith("Heure de début, "))
check("the hours' caption labels the first hour box",
      [t.name for t in targets(first_hour, pyatspi.RELATION_LABELLED_BY)]
      == ["Heure de début du planning pour chaque jour :"])

# The date moved on a day from the keyboard: every hour box takes the next day's name at once.
# Without a window manager the window has the keyboard only once given it.
subprocess.run(["xdotool", "search", "--name", r"^Tempadix \(version", "windowfocus", "--sync"],
               check=False, stdout=subprocess.DEVNULL)
subprocess.run(["xdotool", "key", "Up"], check=False)
moved = wait_for(lambda: [s.name for s in by_role(frame, pyatspi.ROLE_SPIN_BUTTON)
                          if s.name.startswith("Heure de début, ")][:6] == hours[1:7])
check("the hour boxes' names follow a date typed in", bool(moved))

print("%d passed, %d failed" % (results["passed"], results["failed"]))
sys.exit(1 if results["failed"] else 0)
