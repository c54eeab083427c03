#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes sure the machine has a default printer before the program starts. When there is none,
# sets up "Tempadix-PDF", a local PDF printer (Debian's printer-driver-cups-pdf), as the
# default, starting the CUPS service if nobody answers, and says where its PDF files land.
# Running it again changes nothing.
set -euo pipefail

queue=Tempadix-PDF
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

scheduler_running() { LC_ALL=C lpstat -r 2>/dev/null | grep -q 'scheduler is running'; }

default_printer() {
  LC_ALL=C lpstat -d 2>/dev/null | sed -n 's/^system default destination: //p'
}

# Where cups-pdf writes the documents of the user running this script: its "Out" setting,
# with ${HOME} and ${USER} as for that user.
landing_folder() {
  local out
  out=$(sed -n 's/^[[:space:]]*Out[[:space:]]\+//p' /etc/cups/cups-pdf.conf 2>/dev/null | tail -n 1)
  out=${out:-/var/spool/cups-pdf/\$\{USER\}}
  local user=${USER:-$(id -un)}
  local home
  home=$(getent passwd "$user" | cut -d: -f6)
  out=${out//\$\{HOME\}/${home:-$HOME}}
  out=${out//\$\{USER\}/$user}
  echo "$out"
}

tell_landing() {
  echo "Les documents imprimés sur $queue sont écrits en PDF dans : $(landing_folder)"
}

if ! scheduler_running; then
  echo "Démarrage du service d'impression CUPS…"
  "${sudo_cmd[@]}" service cups start >/dev/null 2>&1 || "${sudo_cmd[@]}" cupsd || true
  for _ in $(seq 50); do
    scheduler_running && break
    sleep 0.2
  done
  if ! scheduler_running; then
    echo "Le service d'impression CUPS ne répond pas : aucune imprimante n'a été configurée." >&2
    exit 1
  fi
fi

current=$(default_printer)
if [ -n "$current" ]; then
  echo "Imprimante par défaut : $current"
  if [ "$current" = "$queue" ]; then tell_landing; fi
  exit 0
fi

if ! LC_ALL=C lpstat -p "$queue" >/dev/null 2>&1; then
  ppd=$(dpkg -L printer-driver-cups-pdf 2>/dev/null | grep -m 1 '/CUPS-PDF_opt\.ppd$' || true)
  if [ -z "$ppd" ] || [ ! -e /usr/lib/cups/backend/cups-pdf ]; then
    echo "Le paquet printer-driver-cups-pdf est absent : aucune imprimante n'a été configurée." >&2
    exit 1
  fi
  # lpadmin warns that printer drivers are deprecated; the queue still works.
  "${sudo_cmd[@]}" lpadmin -p "$queue" -E -v cups-pdf:/ -P "$ppd" \
    -D "Imprimante PDF (Tempadix)" 2>/dev/null
fi
"${sudo_cmd[@]}" lpadmin -d "$queue"
echo "Imprimante par défaut : $queue (imprimante PDF locale)"
tell_landing
