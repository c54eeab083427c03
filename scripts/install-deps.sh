#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 or Debian 13 packages needed to build, run and test Tempadix, and the
# French locale the tests run under. Does nothing when all is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkgconf
  qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-translations-l10n libc-l10n qt6-l10n-tools
  qt6ct at-spi2-core python3-pyatspi dbus-daemon orca
  libxcb1-dev libcups2-dev libical-dev cups cups-daemon cups-client cups-bsd cups-core-drivers printer-driver-cups-pdf
  poppler-utils xvfb xauth xdotool x11-utils imagemagick fonts-liberation fonts-symbola
  locales desktop-file-utils appstream python3 python3-dateutil python3-holidays python3-xlib dpkg-dev file
  librsvg2-bin debhelper devscripts lintian appstream-util clang libclang-rt-dev clang-format
  libsecret-1-dev radicale gnome-keyring openssl
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installation des paquets manquants : ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests and the program's French defaults need these locales compiled.
need_locale() { locale -a 2>/dev/null | grep -qix "$(echo "$1" | sed 's/UTF-8/utf8/')"; }
regen=0
for loc in fr_FR.UTF-8 en_US.UTF-8 de_DE.UTF-8; do
  if ! need_locale "$loc"; then
    "${sudo_cmd[@]}" sed -i "s/^# *\($loc UTF-8\)/\1/" /etc/locale.gen
    grep -q "^$loc UTF-8" /etc/locale.gen || echo "$loc UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    regen=1
  fi
done
if [ $regen -eq 1 ]; then "${sudo_cmd[@]}" locale-gen; fi
