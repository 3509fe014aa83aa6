#!/usr/bin/env bash
# same-bytes.sh NATIVE_KQTOOL WINE_RUN WINEPREFIX KQTOOL_EXE CORPUS WORK
#
# Runs the same kqtool commands over every SHP file of the corpus with the Linux build
# and with the Windows build (under Wine, all of them in one Wine session), then
# compares every file they wrote, byte by byte: SHP frames as PNGs, thumbnails, sprites
# imported from the frames and saved in all four formats with their palettes, and the
# PNG series exported from them. Each side works in a folder of its own with the same
# relative names.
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

# The commands, one per line (arguments without spaces), for both programs.
commands=$work/commands.txt
: >"$commands"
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
  cat >>"$commands" <<EOF_COMMANDS
shp-render $name/in.$ext $name/frames --palette-dir palette
thumbnail $name/in.$ext $name/thumb.png --palette-dir palette
thumbnail $name/in.$ext $name/thumb300.png --size 300 --palette-dir palette
import-png $name/frames/0000.png $name/sprite.kqf
convert $name/sprite.kqf $name/z.kqz --unit
convert $name/sprite.kqf $name/x.kqx --side-colours off
convert $name/sprite.kqf $name/s.kqs
export-png $name/z.kqz $name/series/z0000.png
export-anim $name/sprite.kqf $name/anim.gif
EOF_COMMANDS
done < <(find "$corpus/shp" -type f \( -name '*.shp' -o -name '*.tem' -o -name '*.des' \) -print0 | sort -z)

# The Windows side runs as one batch file in one Wine session (a Wine start per command
# would cost more than the commands); it stops at the first command that fails.
mkdir -p "$work/bin"
cp "$exe" "$work/bin/kqtool.exe"
{
  printf '@echo off\r\n'
  while IFS= read -r line; do
    printf '..\\bin\\kqtool.exe --quiet %s >nul\r\n' "$line"
    printf 'if errorlevel 1 (echo same-bytes: kqtool %s failed on Windows& exit /b 1)\r\n' "$line"
  done <"$commands"
  printf 'exit /b 0\r\n'
} >"$work/run.bat"
windows_status=0
(cd "$work/windows" && "$wine_run" "$wineprefix" cmd /c '..\run.bat') || windows_status=$?

while IFS= read -r line; do
  # shellcheck disable=SC2086 # the words of the line are the arguments
  if ! (cd "$work/linux" && "$native" --quiet $line >/dev/null); then
    echo "same-bytes: kqtool $line failed on Linux" >&2
    exit 1
  fi
done <"$commands"
if [ "$windows_status" -ne 0 ]; then
  echo "same-bytes: the Windows commands failed (status $windows_status)" >&2
  exit 1
fi

if [ "$count" -eq 0 ]; then
  echo "same-bytes: no SHP file in $corpus/shp" >&2
  exit 1
fi

files=$(cd "$work/linux" && find . -type f ! -path './palette/*' | wc -l)
commands_run=$(wc -l <"$commands")
if ! diff -r "$work/linux" "$work/windows"; then
  echo "same-bytes: the Windows build wrote other bytes than the Linux build (above)" >&2
  exit 1
fi
echo "same-bytes: $count SHP files, $commands_run commands on each side, $files output files, identical"
rm -rf "$work"
