#!/usr/bin/env bash
# zip-test.sh ZIP WINE_RUN NATIVE_KQTOOL CORPUS WORK
#
# The packed kqtool as a user gets it: unpacked into a folder with a space in its name
# and run in a Wine prefix made for this test alone, where no MinGW or build folder is
# on the DLL search path. It must start, and render a real SHP file to the same bytes
# as the Linux build.
set -euo pipefail

zip=$1
wine_run=$2
native=$3
corpus=$4
work=$5

rm -rf "$work"
mkdir -p "$work/Program Files"
unzip -q "$zip" -d "$work/Program Files"
name=$(basename "$zip" .zip)
exe="$work/Program Files/$name/kqtool.exe"
[ -f "$exe" ] || { echo "zip-test: $name/kqtool.exe is not in $zip" >&2; exit 1; }

prefix=$work/wine
version=$("$wine_run" "$prefix" "$exe" --version | tr -d '\r')
echo "zip-test: $version"
expected=$("$native" --version)
if [ "$version" != "$expected" ]; then
  echo "zip-test: the packed kqtool says '$version', the Linux build '$expected'" >&2
  exit 1
fi

shp=$(find "$corpus/shp" -name '*.shp' -type f | sort | head -n 1)
cp "$shp" "$work/in.shp"
cp -R "$corpus/palette" "$work/palette"
(cd "$work" && "$wine_run" "$prefix" "$exe" shp-render in.shp windows --palette-dir palette >/dev/null)
(cd "$work" && "$native" shp-render in.shp linux --palette-dir palette >/dev/null)
diff -r "$work/linux" "$work/windows"
echo "zip-test: $(ls "$work/windows" | wc -l) frames of ${shp#"$corpus"/} identical"

"$wine_run" "$prefix" --stop
rm -rf "$work"
