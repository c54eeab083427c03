#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Tempadix on Debian 13 (trixie), from this machine: builds a minimal Debian 13 system with
# debootstrap, and inside it, as a new user would, installs make and git, clones this checkout's
# committed work, runs `make test`, then has scripts/check-package.sh build, check (trixie's own
# lintian and hardening-check), install, try and remove the package; last, installs that package
# again and writes one week with `tempadix --pdf` without a display.
#
# Needs root and Debian's package archive. The Debian 13 system is kept in build/debian13/root
# so that a second run does not download it again; everything else it makes or mounts is
# removed when it ends, also when interrupted. The package built there is left in
# build/debian13/package/.
#
#   DEBIAN13_MIRROR     the archive to take Debian 13 from (default: http://deb.debian.org/debian)
#   DEBIAN13_NO_TESTS=1 skips `make test` (the package checks still run)
set -euo pipefail
cd "$(dirname "$0")/.."

fail() { echo "ÉCHEC (Debian 13) : $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "il faut être root (debootstrap et chroot)"
git rev-parse --verify -q HEAD >/dev/null || fail "il faut un dépôt git avec au moins un commit"

mirror=${DEBIAN13_MIRROR:-http://deb.debian.org/debian}
cache=$(pwd -P)/build/debian13
root=$cache/root
source_mount=/mnt/tempadix-source
# Where any user may reach it: some suites run the program as another user.
work=/srv/tempadix
mounted=()

if ! command -v debootstrap >/dev/null; then
  apt-get install -y -q --no-install-recommends debootstrap >/dev/null
fi

# Every process still running inside the root, then every mount under it, innermost first.
cleanup() {
  local status=$?
  trap - EXIT INT TERM HUP
  local pid
  for pid in /proc/[0-9]*; do
    if [ "$(readlink "$pid/root" 2>/dev/null)" = "$root" ]; then kill -9 "${pid#/proc/}" 2>/dev/null || true; fi
  done
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}" 2>/dev/null || true
  done
  rm -rf "$root$work" "$root$source_mount" "$root/usr/sbin/policy-rc.d"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# The base system, made once; an interrupted debootstrap is started over, never used.
if [ ! -e "$root/etc/tempadix-debian13" ]; then
  rm -rf "$root" "$cache/root.partial"
  mkdir -p "$cache"
  debootstrap --variant=minbase trixie "$cache/root.partial" "$mirror" ||
    fail "debootstrap n'a pas pu installer Debian 13 depuis $mirror"
  # debootstrap may leave its own mounts behind.
  umount -R "$cache/root.partial/proc" "$cache/root.partial/sys" 2>/dev/null || true
  echo "deb $mirror trixie main" >"$cache/root.partial/etc/apt/sources.list"
  touch "$cache/root.partial/etc/tempadix-debian13"
  mv "$cache/root.partial" "$root"
fi
grep -q '^VERSION_ID="13"' "$root/etc/os-release" || fail "$root n'est pas un système Debian 13"

bind() { # SOURCE TARGET [options]
  mkdir -p "$2"
  mount "${@:3}" "$1" "$2"
  mounted+=("$2")
}
bind proc "$root/proc" -t proc
bind sysfs "$root/sys" -t sysfs
bind /dev "$root/dev" --rbind
mount --make-rslave "$root/dev"
bind tmpfs "$root/run" -t tmpfs
bind tmpfs "$root/tmp" -t tmpfs -o mode=1777
bind "$PWD" "$root$source_mount" --bind
mount -o remount,bind,ro "$root$source_mount"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# Packages installed in the root never start services there.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
rm -rf "$root$work"

run_in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    TERM=dumb LANG=C.UTF-8 CI="${CI:-}" DEBIAN_FRONTEND=noninteractive /bin/bash -euo pipefail -c "$1"
}

echo "== Debian 13 : $(cat "$root/etc/debian_version"), mise en place comme le dit le README"
run_in_root "apt-get update -q && apt-get install -y -q --no-install-recommends make git ca-certificates
  git config --global --add safe.directory '*'
  git clone -q $source_mount $work"
run_in_root "cd $work && git log -1 --format='commit essayé : %h %s'"

if [ "${DEBIAN13_NO_TESTS:-}" != 1 ]; then
  echo "== Debian 13 : make test"
  run_in_root "cd $work && make test"
fi

echo "== Debian 13 : le paquet (lintian et hardening-check de Debian 13)"
run_in_root "cd $work && CI=true bash scripts/check-package.sh"
rm -rf "$cache/package"
mkdir -p "$cache/package"
cp "$root$work"/build/package/*.deb "$cache/package/"
deb=$(cd "$cache/package" && ls tempadix_*.deb | grep -v dbgsym)
echo "dépendances du paquet Debian 13 : $(dpkg-deb -f "$cache/package/$deb" Depends)"

echo "== Debian 13 : le paquet installé écrit une semaine en PDF sans affichage"
run_in_root "cd $work && apt-get install -y -q --no-install-recommends ./build/package/$deb >/dev/null
  trap 'apt-get remove -y -q tempadix >/dev/null' EXIT
  env -u DISPLAY -u WAYLAND_DISPLAY HOME=/tmp tempadix --pdf /tmp/semaine.pdf --date 2027-01-04
  pdfinfo /tmp/semaine.pdf | grep -qx 'Pages: *2' || { echo 'le PDF n a pas 2 pages' >&2; exit 1; }
  pdftotext -enc UTF-8 /tmp/semaine.pdf - | grep -q 'NOTES' || { echo 'le PDF n a pas de cadre NOTES' >&2; exit 1; }
  echo 'PDF écrit par le programme installé : 2 pages, avec NOTES'"
echo "Debian 13 : tout est conforme ; paquet dans build/debian13/package/$deb"
