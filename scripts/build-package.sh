#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian source and binary packages from debian/ into build/package/:
#   tempadix_VERSION_ARCH.deb, its -dbgsym package, the source package, .buildinfo and .changes.
# dpkg-buildpackage writes its results beside the source folder, so it builds a copy of the
# tree made under build/package/: nothing lands outside the checkout, and two checkouts on one
# machine never overwrite each other's packages.
set -euo pipefail
cd "$(dirname "$0")/.."

version=$(dpkg-parsechangelog -S Version)
out=build/package
src=$out/tempadix-$version
rm -rf "$out"
mkdir -p "$src"

# What the checkout holds, as a clone of it would with the current edits: the build folders
# and whatever git ignores stay out of the source package.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -C "$src" -xf -
else
  tar --exclude=./build --exclude='./build-*' -cf - . | tar -C "$src" -xf -
fi

(cd "$src" && dpkg-buildpackage --no-sign --jobs-try=auto)
echo "paquets dans $out :"
ls -1 "$out"/*.deb "$out"/*.changes
