#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the README's pictures from a real run of the program:
#   docs/images/fenetre.png  the window, as scripts/screenshot.sh shows it;
#   docs/images/semaine.png  the two pages of one week, printed through a private CUPS
#                            scheduler whose default queue writes the job to a file;
#   docs/images/apercu.png   the window beside that week: the software centres' screenshot,
#                            which they want at least 624x351.
# Usage: scripts/make-readme-images.sh [PROGRAM [fenetre]]
#   PROGRAM defaults to build/default/app/tempadix (make run builds it); "fenetre" makes
#   only the window's picture. The printed week needs root, for the private scheduler.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/default/app/tempadix}")
only=${2:-}
[ -x "$program" ] || { echo "programme introuvable : $program (make run le construit)" >&2; exit 1; }
mkdir -p docs/images

. scripts/private-cups.sh
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  stop_private_cups
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A copy already running for this user would take the start-up request instead.
export TMPDIR=$work

bash scripts/screenshot.sh "$program" docs/images/fenetre.png
echo "docs/images/fenetre.png"
[ "$only" = fenetre ] && exit 0

start_private_cups || { echo "le planificateur CUPS privé n'a pas démarré" >&2; private_cups_log >&2; exit 1; }
export HOME=$PRIVATE_CUPS_HOME
out=$PRIVATE_CUPS_OUT

. scripts/xvfb.sh
started=0
start_xvfb && started=1
pids+=("$XVFB_PID")
[ $started -eq 1 ] || { echo "Xvfb n'a pas démarré" >&2; exit 1; }
export DISPLAY=:$DISPLAY_NUMBER
LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 "$program" >/dev/null 2>&1 &
pids+=($!)
win=
for _ in $(seq 50); do
  win=$(xdotool search --onlyvisible --name 'Tempadix \(version' 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  sleep 0.2
done
[ -n "$win" ] || { echo "la fenêtre n'est pas apparue" >&2; exit 1; }
sleep 0.5
press_imprimer "$win"

if ! wait_private_cups_job 30; then
  echo "l'impression n'a rien produit ; journal du planificateur :" >&2
  private_cups_log >&2
  import -window "$win" /tmp/tempadix-echec.png && echo "fenêtre au moment de l'échec : /tmp/tempadix-echec.png" >&2
  exit 1
fi

pdfinfo "$out" | grep -q '^Pages: *2$' || { echo "le travail n'a pas deux pages" >&2; exit 1; }
pdftoppm -png -r 60 "$out" "$work/page"
# Without the time of writing, a picture made again from the same pixels is the same file.
unchanged='-define png:exclude-chunks=date,time'
convert "$work"/page-*1.png "$work"/page-*2.png -bordercolor '#888888' -border 1 \
  -bordercolor white -border 8 +append $unchanged docs/images/semaine.png
echo "docs/images/semaine.png"

background='#d6d6d6'
convert docs/images/fenetre.png -bordercolor "$background" -border 24 \
  \( docs/images/semaine.png -bordercolor "$background" -border 24 \) \
  -background "$background" -gravity center +append $unchanged docs/images/apercu.png
size=$(identify -format '%wx%h' docs/images/apercu.png)
width=${size%x*} height=${size#*x}
[ "$width" -ge 624 ] && [ "$height" -ge 351 ] ||
  { echo "docs/images/apercu.png ($size) est plus petite que 624x351" >&2; exit 1; }
echo "docs/images/apercu.png"
