#!/usr/bin/env bash
# Installs the build into a new prefix inside its own temporary folder and checks what a user and
# a host get there: the files in their standard places, no library search path in any installed
# program or library, a C host built through pkg-config that runs against the installed library,
# and a desktop entry, icon and metainfo that the desktop's validators accept.
#
# Arguments: BUILD_DIR C_COMPILER SANITIZER_FLAG(or none) WITH_APP(ON/OFF) SOVERSION, then the install
# folders relative to the prefix: BINDIR LIBDIR INCLUDEDIR DATADIR MANDIR.
set -euo pipefail
build=$1 cc=$2 sanitize=$3 with_app=$4 soversion=$5
bindir=$6 libdir=$7 includedir=$8 datadir=$9 mandir=${10}
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/velmor-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }

expected=(
  "$libdir/libvelmor.so" "$libdir/libvelmor.so.$soversion" "$includedir/velmor/dj_api.h"
  "$libdir/pkgconfig/velmor.pc" "$bindir/vlm" "$mandir/man1/vlm.1"
)
if [ "$with_app" = ON ]; then
  expected+=(
    "$bindir/tarvio" "$datadir/tarvio/pages/HelpTarvio.html" "$datadir/tarvio/pages/home.html"
    "$datadir/tarvio/pages/updates.html" "$datadir/tarvio/pages/pages.css"
    "$datadir/applications/org.example.tarvio.desktop"
    "$datadir/icons/hicolor/scalable/apps/org.example.tarvio.svg"
    "$datadir/metainfo/org.example.tarvio.metainfo.xml"
  )
fi
for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done

# The platform travels inside libvelmor.so: no other library is installed.
others=$(find "$prefix" -name '*.so*' ! -name 'libvelmor.so*')
[ -z "$others" ] || fail "libraries besides libvelmor.so installed: $others"

# The soname carries the major version, and no installed file keeps a search path (the build
# tree's or any other): the system's loader decides where the library comes from.
soname=$(readelf -d "$prefix/$libdir/libvelmor.so" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "$soname" = "libvelmor.so.$soversion" ] || fail "soname is '$soname', not libvelmor.so.$soversion"
while IFS= read -r -d '' file; do
  if head -c 4 "$file" | grep -q 'ELF'; then
    if readelf -d "$file" | grep -E '\((RPATH|RUNPATH)\)'; then fail "$file carries a search path"; fi
  fi
done < <(find "$prefix" -type f -print0)

# A host built from the installed files alone.
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
flags=$(pkg-config --cflags --libs velmor) || fail "pkg-config does not know velmor"
case "$flags" in *"$build"*) fail "pkg-config points into the build tree: $flags" ;; esac
sanitizer_flags=()
[ "$sanitize" = none ] || sanitizer_flags=("$sanitize")
# shellcheck disable=SC2086  # the flags are words
"$cc" -std=c11 -Wall -Werror "${sanitizer_flags[@]}" "$here/uses_installed_engine.c" -o "$work/host" $flags \
  || fail "the host does not build against the installed library"
LD_LIBRARY_PATH=$prefix/$libdir ldd "$work/host" > "$work/ldd.txt" 2>&1 || true
grep -q "libvelmor.so.$soversion => $prefix/$libdir/" "$work/ldd.txt" \
  || fail "the host does not load the installed library: $(cat "$work/ldd.txt")"
LD_LIBRARY_PATH=$prefix/$libdir VELMOR_VIRTUAL_OUTPUTS=null ASAN_OPTIONS=detect_leaks=0 "$work/host" \
  || fail "the host failed against the installed library"

# The manual page is well-formed.
groff -man -ww -z "$prefix/$mandir/man1/vlm.1" 2> "$work/groff.txt" || fail "vlm.1 does not format"
[ ! -s "$work/groff.txt" ] || fail "vlm.1 has warnings: $(cat "$work/groff.txt")"

if [ "$with_app" = ON ]; then
  desktop-file-validate "$prefix/$datadir/applications/org.example.tarvio.desktop" || fail "desktop entry"
  appstreamcli validate --no-net "$prefix/$datadir/metainfo/org.example.tarvio.metainfo.xml" || fail "metainfo"
fi
echo "installed and checked under $prefix"
