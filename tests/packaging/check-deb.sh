#!/usr/bin/env bash
# Checks the Debian package that scripts/package made:
#
#   check-deb.sh <package.deb> <version>
#
# its name, its control fields (Depends found by dpkg-shlibdeps), its file
# list (dpkg-deb --contents), lintian (no error, no warning, and of its
# notes none on hardening or unstripped sections) and, unpacked, the same
# checks as an install.
set -euo pipefail
deb=$1
version=$2
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

arch=$(dpkg --print-architecture)
[ "$(basename "$deb")" = "piececount_${version}_${arch}.deb" ] || fail "unexpected file name $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = piececount ] || fail "Package"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture"

# The libraries the program links, with versions, as dpkg-shlibdeps writes them.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  [[ ", $depends" == *", $lib (>= "* ]] || fail "Depends lacks $lib (>= ...): $depends"
done
# The libraries opened at run time, which dpkg-shlibdeps cannot see.
for lib in libmosquitto1 libsecret-1-0; do
  [[ ", $depends" == *", $lib (>= "* ]] || fail "Depends lacks $lib (>= ...): $depends"
done
[[ ", $depends," == *", libqt6sql6-sqlite,"* ]] || fail "Depends lacks libqt6sql6-sqlite (the record's driver): $depends"
# Nothing the program no longer uses.
[[ ", $depends" != *"libqt6multimedia6"* ]] || fail "Depends still names Qt Multimedia: $depends"
# The history's chart is painted by the program: no Qt Charts, and no Qt OpenGL that came with it.
[[ ", $depends" != *"libqt6charts6"* && ", $depends" != *"libqt6opengl6"* ]] ||
  fail "Depends still names Qt Charts or Qt OpenGL: $depends"

# dpkg-deb --contents: the installed files, and the folders leading to them.
contents=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | LC_ALL=C sort)
diff -u "$here/installed-files.txt" <(echo "$contents") || fail "the package's files differ from installed-files.txt"
if dpkg-deb --contents "$deb" | awk '{ print $2 }' | grep -qv '^root/root$'; then
  fail "files not owned by root"
fi

# Debian's own checks. lintian warns when run as root; that line is dropped.
status=0
report=$(lintian --display-info --fail-on error,warning "$deb" 2>&1) || status=$?
report=$(grep -v '^running with root privileges' <<<"$report" || true)
[ -z "$report" ] || echo "$report"
[ "$status" -eq 0 ] || fail "lintian found errors or warnings (exit code $status)"
# The build flags and the stripping show only in lintian's notes.
if grep -E '^I: .*(hardening-no-|binary-has-unneeded-section|unstripped-binary)' <<<"$report"; then
  fail "lintian: binaries without Debian's hardening or not stripped"
fi

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
"$here/check-files.sh" "$unpacked" "$version"
echo "OK: $(basename "$deb"), Depends: $depends"
