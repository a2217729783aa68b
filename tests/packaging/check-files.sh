#!/usr/bin/env bash
# Checks an installed tree (a DESTDIR or an unpacked package):
#
#   check-files.sh <root> <version>
#
# - exactly the files of installed-files.txt, nothing else;
# - desktop-file-validate and appstreamcli validate --no-net pass;
# - the desktop entry starts a program that is installed, with an icon that is;
# - every icon has the size of its folder;
# - the metainfo, the changelog and the program report the project's
#   version; --help answers and an unknown option ends with exit code 2;
# - the manual page lists the options of --help (check-manpage.sh).
set -euo pipefail
root=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
# The program answers these options at once, without a display; a program
# that hangs instead (an old build that starts its window) fails in time.
program() { timeout 20 "$root/usr/bin/piececount" "$@"; }

diff -u "$here/installed-files.txt" <(cd "$root" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort) ||
  fail "the installed files differ from installed-files.txt (- expected, + installed)"

desktop=$(ls "$root"/usr/share/applications/*.desktop)
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml)
desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"

id=$(basename "$desktop" .desktop)
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ -x "$root/usr/bin/${exec_line%% *}" ] || fail "Exec=$exec_line is not an installed program"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ "$icon" = "$id" ] || fail "Icon=$icon, expected the id $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "metainfo does not launch $id.desktop"
for size in 16 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
  file "$png" | grep -q "PNG image data, $size x $size," || fail "$png is not a ${size}x${size} PNG"
done

grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo does not name release $version"
latest=$(zcat "$root/usr/share/doc/piececount/changelog.gz" | head -n 1)
[[ "$latest" == "piececount ($version) "* ]] || fail "the changelog's latest entry is '$latest', not version $version"
reported=$(program --version)
[ "$reported" = "PieceCount $version" ] || fail "piececount --version says '$reported', expected 'PieceCount $version'"
program --help | grep -q -- --version || fail "piececount --help does not list --version"
"$here/check-manpage.sh" "$root/usr/share/man/man1/piececount.1.gz" "$root/usr/bin/piececount"
status=0
program --no-such-option 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "an unknown option ends with exit code $status, expected 2"
# The record's module is found from the installed program: an export of an
# empty record writes the CSV header.
data=$(mktemp -d)
header=$(XDG_DATA_HOME="$data" program --export-csv - 2>&1) || fail "piececount --export-csv - failed: $header"
rm -rf "$data"
header=${header%$'\r'}
[ "$header" = "local_time,pieces,running_seconds" ] || fail "piececount --export-csv - wrote '$header'"
echo "OK: $(wc -l <"$here/installed-files.txt") files, validators pass, version $version"
