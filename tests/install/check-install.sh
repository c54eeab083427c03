#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch folder and checks what a desktop and a software centre
# will read there.
# Usage: check-install.sh CMAKE BUILD_DIR SOURCE_DIR PREFIX BINDIR DATADIR PROJECT_VERSION LIBDIR
set -euo pipefail
cmake=$1 build=$2 source=$3 prefix=$4 bindir=$5 datadir=$6 version=$7 libdir=$8

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root "$cmake" --install "$build" >/dev/null

failures=0
fail() { echo "ÉCHEC : $*" >&2; failures=$((failures + 1)); }

share=$root$datadir
expected=(
  "$root$bindir/tempadix"
  "$root$libdir/libtempadix-spooler.so"
  "$share/tempadix/Lisez-moi.rtf"
  "$share/tempadix/school-holidays.csv"
  "$share/applications/tempadix.desktop"
  "$share/icons/hicolor/scalable/apps/tempadix.svg"
  "$share/man/man1/tempadix.1.gz"
)
icon_sizes=(32 48 64 128 256)
for size in "${icon_sizes[@]}"; do
  expected+=("$share/icons/hicolor/${size}x$size/apps/tempadix.png")
done
for f in "${expected[@]}"; do
  [ -f "$f" ] || fail "${f#"$root"} manque"
done
[ -x "$root$bindir/tempadix" ] || fail "le programme installé n'est pas exécutable"
for size in "${icon_sizes[@]}"; do
  png=$share/icons/hicolor/${size}x$size/apps/tempadix.png
  [ ! -f "$png" ] || file "$png" | grep -q "PNG image data, $size x $size," ||
    fail "l'icône ${size}x$size n'est pas une image PNG de $size sur $size"
done
cmp -s "$source/app/Lisez-moi.rtf" "$share/tempadix/Lisez-moi.rtf" ||
  fail "le document d'aide installé n'est pas celui des sources"
cmp -s "$source/data/school-holidays.csv" "$share/tempadix/school-holidays.csv" ||
  fail "les vacances scolaires installées ne sont pas celles des sources"

if [ -f "$share/man/man1/tempadix.1.gz" ]; then
  zcat "$share/man/man1/tempadix.1.gz" | cmp -s - "$source/docs/tempadix.1" ||
    fail "la page de manuel installée n'est pas celle des sources"
fi

metainfo=("$share"/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ] || fail "il faut une seule fiche metainfo"
metainfo=${metainfo[0]}

desktop=$share/applications/tempadix.desktop
if [ -f "$desktop" ]; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate refuse l'entrée de menu"
  entry() { sed -n "s/^$1=//p" "$desktop"; }
  [ "$(entry Exec)" = tempadix ] || fail "Exec doit lancer tempadix"
  icon=$(entry Icon)
  [ -f "$share/icons/hicolor/48x48/apps/$icon.png" ] &&
    [ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] ||
    fail "l'icône « $icon » de l'entrée de menu n'est pas installée"
  for key in 'Name' 'Name\[fr\]' 'Comment\[fr\]'; do
    grep -q "^$key=." "$desktop" || fail "l'entrée de menu n'a pas de $key"
  done
  grep -q '^Categories=.*Office;' "$desktop" && grep -q '^Categories=.*Calendar;' "$desktop" ||
    fail "l'entrée de menu doit être rangée dans Office et Calendar"
fi

if [ -f "$metainfo" ]; then
  appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli refuse la fiche metainfo"
  appstream-util validate --nonet "$metainfo" || fail "appstream-util refuse la fiche metainfo"
  grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
    fail "la fiche metainfo ne donne pas la licence GPL-3.0-or-later"
  # The software centre finds the desktop entry and the icon through the installed tree.
  appstreamcli validate-tree --no-net "$root$prefix" || fail "appstreamcli refuse l'arborescence installée"
  grep -q "<launchable type=\"desktop-id\">tempadix.desktop</launchable>" "$metainfo" ||
    fail "la fiche metainfo ne lance pas tempadix.desktop"
  newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -1 | cut -d'"' -f2)
  [ "$newest" = "$version" ] ||
    fail "la dernière version de la fiche metainfo ($newest) n'est pas celle du projet ($version)"
  # Screenshots are published from the repository: each one must be committed there.
  while read -r url; do
    file=${url#*/main/}
    [ -f "$source/$file" ] || { fail "la capture $file de la fiche metainfo n'est pas dans le dépôt"; continue; }
    # Software centres leave out screenshots smaller than this.
    width= height=
    read -r width height < <(file "$source/$file" |
      sed -n 's/.*PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1 \2/p') || true
    [ "${width:-0}" -ge 624 ] && [ "${height:-0}" -ge 351 ] ||
      fail "la capture $file (${width:-?} x ${height:-?}) est plus petite que 624 x 351"
  done < <(sed -n 's:.*<image[^>]*>\(.*\)</image>.*:\1:p' "$metainfo")
fi

[ "$failures" -eq 0 ] || exit 1
echo "installation conforme"
