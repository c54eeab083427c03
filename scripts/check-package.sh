#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, checks it with lintian (pedantic) and hardening-check, installs it
# on this machine, starts the installed program under a private X server and has it print one
# week on a private CUPS scheduler, then removes the package and checks nothing is left. The
# machine's own printers are never touched.
# Needs root (CI runs as root) and a machine where tempadix is not installed already.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "ÉCHEC : $*" >&2; exit 1; }
as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi

if dpkg-query -W -f='${Status}' tempadix 2>/dev/null | grep -q 'install ok installed'; then
  # CI reuses the machine of the session before it, which may have installed the package.
  [ "${CI:-}" = true ] || fail "tempadix est déjà installé ici ; retirez-le d'abord (apt-get remove tempadix)"
  "${as_root[@]}" apt-get remove -y -q tempadix >/dev/null
fi

make package
debs=(build/package/tempadix_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "il faut un seul paquet tempadix_*.deb dans build/package"
deb=${debs[0]}
dpkg -I "$deb"

# The source package, both binary packages and the build record, as an archive would take them:
# an error, a warning or a pedantic remark fails; overrides would hide one, so there are none.
changes=(build/package/tempadix_*.changes)
[ ${#changes[@]} -eq 1 ] && [ -f "${changes[0]}" ] || fail "il faut un seul fichier tempadix_*.changes dans build/package"
[ ! -e debian/tempadix.lintian-overrides ] && [ ! -e debian/source/lintian-overrides ] ||
  fail "le paquet ne doit pas faire taire lintian"
lintian --pedantic --display-info --fail-on error,warning,pedantic "${changes[0]}" ||
  fail "lintian --pedantic signale des problèmes dans le paquet"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(basename "$deb")" = "tempadix_$(field Version)_$(field Architecture).deb" ] ||
  fail "le nom $(basename "$deb") ne suit pas nom_version_architecture.deb"
depends=$(field Depends)
depends_on() { tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' | grep -x "$1" >/dev/null; }

# Every library the program links to must come from a package it depends on; the rest it needs
# at run time without linking to it.
work=$(mktemp -d)
installed=0
. scripts/private-cups.sh
stop() { kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
cleanup() {
  if [ -n "${app:-}" ]; then stop "$app"; fi
  stop_private_cups
  if [ -n "${xvfb:-}" ]; then stop "$xvfb"; fi
  if [ $installed -eq 1 ]; then "${as_root[@]}" apt-get remove -y -q tempadix >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$work/root"
# With /usr merged, dpkg may know a library under /lib or under /usr/lib.
owner_of() {
  local p
  for p in "$1" "/usr$1" "${1#/usr}"; do
    dpkg -S "$p" 2>/dev/null | sed -n '1s/:.*//p' | grep . && return 0
  done
  return 1
}
# Read once and whole: an awk that stopped reading early would end ldconfig with SIGPIPE, which
# pipefail turns into a failure once the cache outgrows a pipe's buffer.
ldcache=$(ldconfig -p)
while read -r soname; do
  lib=$(awk -v n="$soname" '$1 == n && /x86-64|x86_64|64bit/ { print $NF; exit }' <<<"$ldcache")
  [ -n "$lib" ] || lib=$(awk -v n="$soname" '$1 == n { print $NF; exit }' <<<"$ldcache")
  [ -n "$lib" ] || fail "la bibliothèque $soname est introuvable"
  owner=$(owner_of "$lib") || fail "aucun paquet ne fournit $lib"
  depends_on "$owner" || fail "le paquet ne dépend pas de $owner, qui fournit $soname"
done < <(objdump -p "$work/root/usr/bin/tempadix" | awk '$1 == "NEEDED" { print $2 }')
for p in qt6-translations-l10n libc-l10n fonts-liberation qt6-qpa-plugins; do
  depends_on "$p" || fail "le paquet ne dépend pas de $p"
done
# Wayland desktops activate the window of a running copy only through Qt's Wayland plugin.
tr ',' '\n' <<<"$(field Recommends)" | sed 's/^ *//; s/[ (].*//' | grep -x qt6-wayland >/dev/null ||
  fail "le paquet ne recommande pas qt6-wayland"

"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "./$deb"
installed=1
mapfile -t files < <(dpkg -L tempadix | while read -r f; do [ -f "$f" ] && echo "$f"; done)
for f in /usr/bin/tempadix /usr/share/tempadix/Lisez-moi.rtf /usr/share/tempadix/school-holidays.csv \
  /usr/share/applications/tempadix.desktop; do
  printf '%s\n' "${files[@]}" | grep -x "$f" >/dev/null || fail "$f n'est pas installé par le paquet"
done
[ -f /usr/share/qt6/translations/qtbase_fr.qm ] || fail "les traductions françaises de Qt manquent"
# The help document's folder is compiled into the program (as UTF-16 or as plain text).
help=$(printf '%s\n' "${files[@]}" | grep '/Lisez-moi\.rtf$')
{ strings -e l /usr/bin/tempadix; strings -a /usr/bin/tempadix; } | grep -xF "$(dirname "$help")/" >/dev/null ||
  fail "le programme installé ne cherche pas son aide dans $(dirname "$help")"
desktop-file-validate /usr/share/applications/tempadix.desktop
appstreamcli validate --pedantic --no-net /usr/share/metainfo/*tempadix*.metainfo.xml
appstream-util validate --nonet /usr/share/metainfo/*tempadix*.metainfo.xml
[ -f /usr/share/doc/tempadix/copyright ] || fail "le paquet n'installe pas /usr/share/doc/tempadix/copyright"
# Stack protector, _FORTIFY_SOURCE, read-only relocations with immediate binding, PIE. Not
# control flow protection, nor the branch protection that Debian 13's hardening-check also asks
# for (on amd64, the same IBT and SHSTK marks): neither release's C library start files carry
# the marks, so no program linked there can, whatever its own flags (a plain "hello" built with
# dpkg-buildflags has none either).
not_checked=(--nocfprotection)
# Read whole: grep -q stopping early would end hardening-check with SIGPIPE under pipefail.
hardening_help=$(hardening-check --help 2>&1 || true)
if grep -q -- --nobranchprotection <<<"$hardening_help"; then
  not_checked+=(--nobranchprotection)
fi
hardening-check "${not_checked[@]}" /usr/bin/tempadix ||
  fail "le programme installé n'est pas construit avec les protections de Debian"

# The installed program under an English system, as the menu entry starts it, printing on the
# default queue of a private scheduler. A private temporary folder keeps it from finding a copy
# started by someone else on this machine; a private HOME, from the user's lpoptions.
start_private_cups || { private_cups_log >&2; fail "le planificateur CUPS privé n'a pas démarré"; }
. scripts/xvfb.sh
started=0
start_xvfb && started=1
xvfb=$XVFB_PID
[ $started -eq 1 ] || fail "Xvfb n'a pas démarré"
display=:$DISPLAY_NUMBER
exec_line=$(sed -n 's/^Exec=//p' /usr/share/applications/tempadix.desktop | head -1)
# Without its field codes (%f, %U...), which stand for no file here.
read -r -a launch <<<"${exec_line// %[a-zA-Z]/}"
[ ${#launch[@]} -gt 0 ] && [ "$(realpath -q "$(command -v "${launch[0]}")")" = "$(realpath /usr/bin/tempadix)" ] ||
  fail "l'entrée du menu ne lance pas /usr/bin/tempadix (Exec=$exec_line)"
DISPLAY=$display TMPDIR=$work HOME=$PRIVATE_CUPS_HOME LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 \
  "${launch[@]}" >"$work/out" 2>&1 &
app=$!
win=
for _ in $(seq 100); do
  win=$(DISPLAY=$display xdotool search --onlyvisible --name 'Tempadix \(version' 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  kill -0 "$app" 2>/dev/null || break
  sleep 0.2
done
[ -n "$win" ] || { cat "$work/out" >&2; fail "la fenêtre du programme installé n'est pas apparue"; }
kill -0 "$app" || fail "le programme installé s'est arrêté"
echo "fenêtre du programme installé : $(DISPLAY=$display xdotool getwindowname "$win")"

DISPLAY=$display press_imprimer "$win"
if ! wait_private_cups_job 60; then
  cat "$work/out" >&2
  private_cups_log >&2
  fail "« Imprimer » n'a produit aucun travail dans $PRIVATE_CUPS_OUT"
fi
kill -0 "$app" || { cat "$work/out" >&2; fail "le programme installé s'est arrêté pendant l'impression"; }
pdf=$PRIVATE_CUPS_OUT
pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
[ "$pages" = 2 ] || fail "le travail imprimé a ${pages:-0} page(s) au lieu de 2"
# Rounded to the point: an A4 page may be given as 595.276 x 841.89 as well.
sizes=$(pdfinfo -f 1 -l 2 "$pdf" |
  awk '/^Page +[0-9]+ size:/ { printf "%.0f x %.0f\n", $4, $6 }' | sort -u)
[ "$sizes" = "595 x 842" ] || fail "les pages imprimées ne sont pas des A4 portrait de 595 x 842 pts : $sizes"
text=$(pdftotext -enc UTF-8 "$pdf" -)
grep -qF NOTES <<<"$text" || fail "le travail imprimé n'a pas de cadre NOTES"
week=$(grep -oE 'Semaine n° [0-9]+' <<<"$text" | head -1 || true)
[ -n "$week" ] || fail "le travail imprimé n'a pas de « Semaine n° »"
echo "travail imprimé : $pages pages de $sizes pts, avec « NOTES » et « $week »"
echo "file d'attente privée : $(lpstat -W completed -o | head -1)"

stop "$app"
app=
stop_private_cups
stop "$xvfb"
xvfb=

"${as_root[@]}" apt-get remove -y -q tempadix
installed=0
left=()
for f in "${files[@]}" /usr/share/tempadix; do
  if [ -e "$f" ]; then left+=("$f"); fi
done
[ ${#left[@]} -eq 0 ] || fail "restent après apt-get remove : ${left[*]}"
echo "paquet conforme : $(basename "$deb")"
