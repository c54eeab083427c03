#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that every C++ file is as clang-format writes it with the committed .clang-format, or
# with --fix rewrites them. Debian 12's clang-format 14 decides: other versions lay out some
# constructs differently, so under another one the check says so and passes.
set -euo pipefail
cd "$(dirname "$0")/.."

tool=$(command -v clang-format-14 || command -v clang-format || true)
if [ -z "$tool" ]; then
  echo "check-format: clang-format manque (bash scripts/install-deps.sh l'installe)" >&2
  exit 1
fi
version=$("$tool" --version | sed -n 's/.*version \([0-9]*\).*/\1/p')
if [ "$version" != 14 ]; then
  echo "check-format: clang-format $version n'est pas celui qui décide (14, Debian 12) : rien n'est vérifié"
  exit 0
fi

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  "$tool" -i "${files[@]}"
  exit 0
fi
off=()
for f in "${files[@]}"; do
  "$tool" --dry-run -Werror "$f" >/dev/null 2>&1 || off+=("$f")
done
if [ ${#off[@]} -gt 0 ]; then
  echo "check-format: ${#off[@]} fichier(s) à remettre en forme (bash scripts/check-format.sh --fix) :" >&2
  printf '  %s\n' "${off[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} fichiers conformes à .clang-format"
