#!/usr/bin/env bash
# same-bytes.sh NATIVE_KQTOOL WINE_RUN WINEPREFIX KQTOOL_EXE CORPUS WORK
#
# Runs the same kqtool commands over every SHP file of the corpus with the Linux build
# and with the Windows build (under Wine), then compares every file they wrote, byte by
# byte: SHP frames as PNGs, thumbnails, sprites imported from the frames and saved in
# all four formats with their palettes, and the PNG series exported from them. Each
# side works in a folder of its own with the same relative names.
set -euo pipefail

native=$1
wine_run=$2
wineprefix=$3
exe=$4
corpus=$5
work=$6

if ! [ -d "$corpus/shp" ]; then
  echo "same-bytes: no corpus at $corpus" >&2
  exit 1
fi

rm -rf "$work"
mkdir -p "$work"
for side in linux windows; do
  mkdir -p "$work/$side"
  cp -R "$corpus/palette" "$work/$side/palette"
done

kq_linux() { (cd "$work/linux" && "$native" --quiet "$@"); }
kq_windows() { (cd "$work/windows" && "$wine_run" "$wineprefix" "$exe" --quiet "$@"); }

# Every command goes through both programs; both must succeed.
both() {
  local status=0
  kq_linux "$@" >/dev/null || status=$?
  kq_windows "$@" >/dev/null || status=$((status + 100 * $?))
  if [ "$status" -ne 0 ]; then
    echo "same-bytes: kqtool $* failed (status $status: Linux + 100 x Windows)" >&2
    exit 1
  fi
}

count=0
while IFS= read -r -d '' file; do
  count=$((count + 1))
  name=$(printf 'f%02d' "$count")
  ext=${file##*.}
  for side in linux windows; do
    mkdir -p "$work/$side/$name"
    cp "$file" "$work/$side/$name/in.$ext"
  done
  echo "same-bytes: $name = ${file#"$corpus"/}"
  both shp-render "$name/in.$ext" "$name/frames" --palette-dir palette
  both thumbnail "$name/in.$ext" "$name/thumb.png" --palette-dir palette
  both thumbnail "$name/in.$ext" "$name/thumb300.png" --size 300 --palette-dir palette
  both import-png "$name/frames/0000.png" "$name/sprite.kqf"
  both convert "$name/sprite.kqf" "$name/z.kqz" --unit
  both convert "$name/sprite.kqf" "$name/x.kqx" --side-colours off
  both convert "$name/sprite.kqf" "$name/s.kqs"
  both export-png "$name/z.kqz" "$name/series/z0000.png"
done < <(find "$corpus/shp" -type f \( -name '*.shp' -o -name '*.tem' -o -name '*.des' \) -print0 | sort -z)

if [ "$count" -eq 0 ]; then
  echo "same-bytes: no SHP file in $corpus/shp" >&2
  exit 1
fi

files=$(cd "$work/linux" && find . -type f ! -path './palette/*' | wc -l)
if ! diff -r "$work/linux" "$work/windows"; then
  echo "same-bytes: the Windows build wrote other bytes than the Linux build (above)" >&2
  exit 1
fi
echo "same-bytes: $count SHP files, $files output files, identical"
rm -rf "$work"
