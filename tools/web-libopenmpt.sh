#!/bin/bash
# Builds libopenmpt for the web (Emscripten) from Debian's own source package,
# the same version as the system's, into a cache folder:
#   tools/web-libopenmpt.sh CACHE     ->  CACHE/prefix/{include,lib}, CACHE/LICENSE
# A second run with the same version does nothing.
set -euo pipefail

cache=$(mkdir -p "$1" && cd "$1" && pwd)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
apt_opts=(-o DPkg::Lock::Timeout=600)
sudo=; [ "$(id -u)" = 0 ] || sudo=sudo

version=$(dpkg-query -W -f='${Version}' libopenmpt-dev 2>/dev/null || true)
stamp="$cache/prefix/.built-$version"
if [ -n "$version" ] && [ -f "$stamp" ] && [ -f "$cache/prefix/lib/libopenmpt.a" ]; then
  exit 0
fi

# apt-get source needs a deb-src line for the suite the system installs from.
if ! apt-get "${apt_opts[@]}" source --print-uris "libopenmpt${version:+=$version}" >/dev/null 2>&1; then
  . /etc/os-release
  uri=$(grep -rhs -A3 '^Types:.*\bdeb\b' /etc/apt/sources.list.d/*.sources |
        sed -n 's/^URIs: *\([^ ]*debian\/\?\) *$/\1/p' | head -1)
  [ -n "$uri" ] || uri=$(sed -n 's/^deb \(\[[^]]*\] \)\?\([^ ]*\) '"$VERSION_CODENAME"' .*/\2/p' \
                           /etc/apt/sources.list 2>/dev/null | head -1)
  [ -n "$uri" ] || uri=http://deb.debian.org/debian
  echo "Adding a deb-src line for $VERSION_CODENAME from $uri"
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
    "$uri" "$VERSION_CODENAME" | $sudo tee /etc/apt/sources.list.d/kt11-deb-src.sources >/dev/null
  $sudo apt-get "${apt_opts[@]}" update
fi

work="$cache/src"
rm -rf "$work" "$cache/prefix"
mkdir -p "$work"
(cd "$work" && apt-get "${apt_opts[@]}" source "libopenmpt${version:+=$version}")
srcdir=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'libopenmpt-*' | head -1)
cd "$srcdir"
emconfigure ./configure --host=i686-pc-linux-gnu --prefix="$cache/prefix" \
  --disable-shared --enable-static \
  --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
  --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
  --without-portaudio --without-portaudiocpp --without-pulseaudio --without-sndfile --without-flac \
  CXXFLAGS="-Os" CFLAGS="-Os" >"$cache/configure.log"
emmake make -j"${JOBS:-6}" >"$cache/make.log"
emmake make install >>"$cache/make.log"
cp LICENSE "$cache/LICENSE"
touch "$cache/prefix/.built-$version"
# The unpacked source is not needed once installed.
rm -rf "$work"
echo "libopenmpt $version for the web in $cache/prefix"
