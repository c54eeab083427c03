#!/usr/bin/env bash
# Makes the README's pictures from a real run of the program:
#   docs/images/fenetre.png  the window, as scripts/screenshot.sh shows it;
#   docs/images/semaine.png  the two pages of one week, printed through a private CUPS
#                            scheduler whose default queue writes the job to a file.
# Usage: scripts/make-readme-images.sh [PROGRAM [fenetre]]
#   PROGRAM defaults to build/release/app/tempadix (make package builds it); "fenetre" makes
#   only the window's picture. The printed week needs root, for the private scheduler.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/release/app/tempadix}")
only=${2:-}
[ -x "$program" ] || { echo "programme introuvable : $program (make package le construit)" >&2; exit 1; }
mkdir -p docs/images

work=$(mktemp -d)
base=$work
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
  [ "$base" = "$work" ] || rm -rf "$base"
}
trap cleanup EXIT

# A copy already running for this user would take the start-up request instead.
export TMPDIR=$work

bash scripts/screenshot.sh "$program" docs/images/fenetre.png
echo "docs/images/fenetre.png"
[ "$only" = fenetre ] && exit 0

# The private scheduler: its own folders and socket, nothing of the system's CUPS touched.
# Filters and the file device run as "lp" when the scheduler runs as root; under AppArmor
# cupsd may only use folders below /run/cups.
if grep -qs '^Y' /sys/module/apparmor/parameters/enabled; then
  mkdir -p /run/cups
  base=$(mktemp -d /run/cups/tempadix-images-XXXXXX)
fi
cups=$base/cups
mkdir -p "$cups"/spool/tmp "$cups"/cache "$cups"/state "$cups"/log "$cups"/home
out=$cups/semaine.pdf

cat >"$cups/cupsd.conf" <<CONF
Listen $cups/cups.sock
LogLevel warn
WebInterface No
Browsing No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF

cat >"$cups/cups-files.conf" <<CONF
ServerRoot $cups
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/state
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
FileDevice Yes
CONF

# An A4 printer with a laser printer's margins, whose one filter passes the PDF through: a
# queue without a filter sends nothing to a file device.
cat >"$cups/planning.ppd" <<'PPD'
*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "PLANNING.PPD"
*Manufacturer: "Tempadix"
*Product: "(Planning)"
*ModelName: "Planning en PDF"
*ShortNickName: "Planning en PDF"
*NickName: "Planning en PDF"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*cupsFilter: "application/pdf 0 gziptoany"
*OpenUI *PageSize/Media Size: PickOne
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4: "12 12 583 830"
*DefaultPaperDimension: A4
*PaperDimension A4: "595 842"
PPD

chmod -R a+rwX "$cups"
chmod a+rx "$base"
cupsd -f -c "$cups/cupsd.conf" -s "$cups/cups-files.conf" >/dev/null 2>&1 &
pids+=($!)
export CUPS_SERVER=$cups/cups.sock HOME=$cups/home
unset PRINTER LPDEST
for _ in $(seq 50); do [ -S "$CUPS_SERVER" ] && break; sleep 0.2; done
lpadmin -p Planning -E -v "file://$out" -P "$cups/planning.ppd" 2>/dev/null
lpadmin -d Planning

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
# The middle of the "Imprimer" button.
xdotool mousemove --window "$win" 261 188 click 1

for _ in $(seq 150); do
  [ -s "$out" ] && [ -z "$(lpstat -o 2>/dev/null)" ] && break
  sleep 0.2
done
if ! [ -s "$out" ]; then
  echo "l'impression n'a rien produit ; journal du planificateur :" >&2
  cat "$cups/log/error_log" >&2 2>/dev/null || true
  if [ -n "${win:-}" ]; then
    import -window "$win" /tmp/tempadix-echec.png && echo "fenêtre au moment de l'échec : /tmp/tempadix-echec.png" >&2
  fi
  exit 1
fi

pdfinfo "$out" | grep -q '^Pages: *2$' || { echo "le travail n'a pas deux pages" >&2; exit 1; }
pdftoppm -png -r 60 "$out" "$work/page"
convert "$work"/page-*1.png "$work"/page-*2.png -bordercolor '#888888' -border 1 \
  -bordercolor white -border 8 +append docs/images/semaine.png
echo "docs/images/semaine.png"
