#!/usr/bin/env bash
# Builds the editing component, QScintilla, from Debian's source package with
# the patches listed in third_party/qscintilla/series, as a static library:
#
#   build-qscintilla.sh OUTDIR
#
# leaves OUTDIR/lib/libqscintilla2_qt6.a and OUTDIR/include/Qsci/*.h. OUTDIR
# also keeps the tarball (download/), the patched source (src/) and the build
# (obj/, with its log). A stamp of this script, the series, the patches and
# the Qt version is written last: while it matches, a run does nothing, and
# an interrupted run is done again in full the next time.
#
# SCRIVLET_QSCINTILLA_URL replaces the addresses the tarball is fetched from
# (a failing address is how a build without the network is tried out);
# SCRIVLET_QSCINTILLA_JOBS is the number of compile jobs (default: nproc).
# Any failure exits non-zero with one line on stderr saying why.
set -euo pipefail

version=2.13.3
tarball=qscintilla2_${version}+dfsg.orig.tar.gz
sha256=ac0ad6e9fe452b56d8b6fd887a685edde4494b76ce40535a13073bcd45befdf1
top=qscintilla2-${version}+dfsg
urls=(
  "http://deb.debian.org/debian/pool/main/q/qscintilla2/$tarball"
  "https://snapshot.debian.org/archive/debian/20250520T000000Z/pool/main/q/qscintilla2/$tarball"
)
if [ -n "${SCRIVLET_QSCINTILLA_URL:-}" ]; then
  urls=("$SCRIVLET_QSCINTILLA_URL")
fi

fail() {
  echo "build-qscintilla: $*" >&2
  exit 1
}

[ $# -eq 1 ] || fail "usage: $0 OUTDIR"
script=$(readlink -f "${BASH_SOURCE[0]}")
patchdir=$(dirname "$script")/../third_party/qscintilla
series=$patchdir/series
[ -f "$series" ] || fail "no patch series at $series"
mkdir -p "$1" || fail "cannot create $1"
out=$(readlink -f "$1")

for tool in qmake6 make patch tar sha256sum flock; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

# Two configures at once (two build directories) build it once.
exec 9>"$out/lock"
flock 9

patches=()
while read -r line || [ -n "$line" ]; do
  case "$line" in '' | '#'*) continue ;; esac
  [ -f "$patchdir/$line" ] || fail "patch $line of the series is missing"
  patches+=("$line")
done <"$series"

qt=$(qmake6 -query QT_VERSION) || fail "qmake6 -query failed"
stamp=$({
  sha256sum "$script" "$series"
  for p in "${patches[@]}"; do sha256sum "$patchdir/$p"; done
  echo "Qt $qt"
} | sed "s|  .*/| |" | sha256sum | cut -d' ' -f1)
if [ -f "$out/stamp" ] && [ "$(cat "$out/stamp")" = "$stamp" ] &&
  [ -f "$out/lib/libqscintilla2_qt6.a" ] && [ -f "$out/include/Qsci/qsciscintilla.h" ]; then
  exit 0
fi
rm -f "$out/stamp"
echo "build-qscintilla: building QScintilla $version with ${#patches[@]} patches in $out (about a minute)"

# The tarball, fetched once and checked every time it is used.
mkdir -p "$out/download"
archive=$out/download/$tarball
hash_ok() { [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$sha256" ]; }
if [ -f "$archive" ] && ! hash_ok "$archive"; then
  rm -f "$archive"
fi
if [ ! -f "$archive" ]; then
  command -v curl >/dev/null || command -v wget >/dev/null || fail "neither curl nor wget is installed"
  why="cannot download $tarball (tried ${urls[*]})"
  for url in "${urls[@]}"; do
    rm -f "$archive.part"
    if command -v curl >/dev/null; then
      curl -fsSL --connect-timeout 15 --max-time 600 -o "$archive.part" "$url" 2>/dev/null || continue
    else
      wget -q --timeout=15 -O "$archive.part" "$url" || continue
    fi
    if hash_ok "$archive.part"; then
      mv "$archive.part" "$archive"
      break
    fi
    why="$url gave a tarball whose SHA-256 is not $sha256"
  done
  rm -f "$archive.part"
  [ -f "$archive" ] || fail "$why"
fi

# A fresh source tree with the series applied.
rm -rf "$out/src" "$out/src.new"
mkdir "$out/src.new"
tar --no-same-owner -xzf "$archive" -C "$out/src.new" || fail "cannot unpack $archive"
[ -f "$out/src.new/$top/src/qscintilla.pro" ] || fail "$tarball does not hold $top/src/qscintilla.pro"
for p in "${patches[@]}"; do
  patch -p1 --batch --forward --silent -d "$out/src.new/$top" <"$patchdir/$p" >/dev/null ||
    fail "patch $p does not apply"
done
mv "$out/src.new/$top" "$out/src"
rmdir "$out/src.new"

# The build itself; a make this script is started from must not hand over its
# job server (nor its -j1).
rm -rf "$out/obj"
mkdir "$out/obj"
unset MAKEFLAGS MFLAGS MAKELEVEL
jobs=${SCRIVLET_QSCINTILLA_JOBS:-$(nproc)}
log=$out/obj/build.log
(
  cd "$out/obj"
  qmake6 "$out/src/src/qscintilla.pro" CONFIG+=staticlib CONFIG+=release \
    "QMAKE_CXXFLAGS_RELEASE=-O2" &&
    make -j "$jobs"
) >"$log" 2>&1 || fail "the build failed (log: $log)"
[ -f "$out/obj/libqscintilla2_qt6.a" ] || fail "the build left no libqscintilla2_qt6.a (log: $log)"

# The library and the public headers, each put in place whole. A file that
# has not changed keeps its time, so that what includes or links it is not
# built again.
keep_or_copy() {
  if cmp -s "$1" "$2/$3"; then
    cp -p "$2/$3" "$2.new/$3"
  else
    cp "$1" "$2.new/$3"
  fi
}
rm -rf "$out/lib.new" "$out/include.new"
mkdir -p "$out/lib.new" "$out/include.new/Qsci"
keep_or_copy "$out/obj/libqscintilla2_qt6.a" "$out/lib" libqscintilla2_qt6.a
for h in "$out/src/src/Qsci/"*.h; do
  keep_or_copy "$h" "$out/include" "Qsci/$(basename "$h")"
done
rm -rf "${out:?}/lib" "${out:?}/include"
mv "$out/lib.new" "$out/lib"
mv "$out/include.new" "$out/include"

echo "$stamp" >"$out/stamp.new"
mv "$out/stamp.new" "$out/stamp"
