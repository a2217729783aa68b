#!/usr/bin/env bash
# Installs a build into a scratch folder (DESTDIR, prefix /usr) and checks
# what lands there: the file list, the desktop entry and the metainfo (with
# their validators), the icons and the version the program reports.
#
#   check-install.sh <build folder> <version>
set -euo pipefail
build=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT

DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
"$here/check-files.sh" "$dest" "$version"
