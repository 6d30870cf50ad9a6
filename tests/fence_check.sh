#!/bin/sh
# The fence: the program and the PC see no SDL, no Emscripten and no host header (the PC's
# side of the seam, src/pc/host.h, is the PC's own and the program's folders
# do not include it); the program's library carries no SDL symbol.
# usage: fence_check.sh SOURCE_DIR PROGRAM_LIBRARY
src=$1
lib=$2
status=0
for dir in common frame archive screen reader settings input music jokes pc; do
  [ -d "$src/src/$dir" ] || continue
  hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](SDL|SDL2/)' "$src/src/$dir")
  if [ -n "$hits" ]; then echo "SDL included in src/$dir:"; echo "$hits"; status=1; fi
  hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]emscripten' "$src/src/$dir")
  if [ -n "$hits" ]; then echo "Emscripten included in src/$dir:"; echo "$hits"; status=1; fi
  hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]host/' "$src/src/$dir")
  if [ -n "$hits" ]; then echo "host header included in src/$dir:"; echo "$hits"; status=1; fi
  if [ "$dir" != pc ]; then
    hits=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]pc/host\.h[">]' "$src/src/$dir")
    if [ -n "$hits" ]; then echo "the host interface included in src/$dir:"; echo "$hits"; status=1; fi
  fi
done
if [ ! -f "$lib" ]; then echo "no program library at $lib"; exit 1; fi
hits=$(nm -C "$lib" 2>/dev/null | grep -E '[[:space:]]SDL_')
if [ -n "$hits" ]; then echo "the program library refers to SDL:"; echo "$hits" | head; status=1; fi
[ $status = 0 ] && echo "fence holds"
exit $status
