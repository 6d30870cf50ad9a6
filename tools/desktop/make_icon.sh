#!/bin/sh
# The desktop icon: the gold "11" badge of the backdrop picture, cut out round
# and enlarged by whole pixels. Run by hand when the backdrop changes; needs
# ImageMagick.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
backdrop=$root/issue/pictures/MENUKEP.PCX.png
out=$root/tools/desktop/icons
# The badge: centre (598.5, 27), outer radius 26, cut from a 56x56 square and
# set on 64x64; 128 and 256 by whole pixels, 48 shrunk smoothly.
rm -rf "$out"
mkdir -p "$out"
convert "$backdrop" -crop 56x56+571+0 +repage -alpha set \
  \( -size 56x56 xc:none -fill white -draw 'circle 27.5,27 27.5,0.5' \) \
  -compose DstIn -composite -compose Over \
  -background none -gravity center -extent 64x64 "PNG32:$out/base.png"
for size in 48 64 128 256; do
  mkdir -p "$out/${size}x${size}"
  if [ "$size" = 48 ]; then filter=Triangle; else filter=point; fi
  convert "$out/base.png" -filter "$filter" -resize "${size}x${size}" \
    -define png:exclude-chunks=date,time "PNG32:$out/${size}x${size}/kt11.png"
done
rm "$out/base.png"
