#!/bin/sh
# The window as a reader sees it, for docs/screenshots: under Xvfb with a
# window manager (openbox, for full screen and the title bar), on a 1366x768
# laptop and a 1920x1080 desktop, windowed and full screen, with the default
# scaling and with KT11_SCALE=sharp and fit.
# usage: tools/desktop/screenshots.sh [DISPLAY_NUMBER]   (default 71)
# Needs build/kt11; installs xvfb, openbox, xdotool and imagemagick when missing.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
missing=
for p in xvfb openbox xdotool imagemagick; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
  sudo=; [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update && $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi
display=:${1:-71}
out=$root/docs/screenshots
work=$(mktemp -d "${TMPDIR:-/tmp}/kt11-shots-XXXXXX")
xvfb=
wm=
reader=
cleanup() {
  for pid in $reader $wm $xvfb; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$out"

# shoot NAME SCREEN SCALE FULL: the welcome article, as NAME.png.
shoot() {
  name=$1 screen=$2 scale=$3 full=$4
  Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  DISPLAY=$display openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  rm -rf "$work/issue" "$work/home"
  cp -r "$root/build/issue" "$work/issue"
  (cd "$work/issue" && DISPLAY=$display HOME="$work/home" KT11_AUDIO=none KT11_SCALE=$scale \
     exec "$root/build/kt11" NOSOUND >/dev/null 2>&1) &
  reader=$!
  sleep 12
  window=$(DISPLAY=$display xdotool search --name 'KORVENTA 11' | head -n 1)
  DISPLAY=$display xdotool windowactivate --sync "$window" key Return
  sleep 1
  if [ "$full" = full ]; then
    DISPLAY=$display xdotool key F11
    sleep 2
  fi
  DISPLAY=$display import -window root "$out/$name.png"
  echo "$name: $(DISPLAY=$display xdotool getwindowname "$window"), $(DISPLAY=$display xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')"
  kill "$reader" "$wm" "$xvfb" 2>/dev/null || true
  wait "$reader" "$wm" "$xvfb" 2>/dev/null || true
  reader= wm= xvfb=
}

shoot laptop-1366x768-window 1366x768 "" window
shoot laptop-1366x768-fullscreen-sharp 1366x768 "" full
shoot laptop-1366x768-fullscreen-fit 1366x768 fit full
shoot desktop-1920x1080-window 1920x1080 "" window
shoot desktop-1920x1080-fullscreen-whole 1920x1080 "" full
shoot desktop-1920x1080-fullscreen-sharp 1920x1080 sharp full
shoot desktop-1920x1080-fullscreen-fit 1920x1080 fit full
