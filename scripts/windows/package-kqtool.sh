#!/usr/bin/env bash
# package-kqtool.sh KQTOOL_EXE ZIP DLL_FOLDER...
#
# Packs kqtool.exe and every DLL it needs into ZIP (under one folder named like the zip).
# The DLLs are found by walking the imports (objdump -p), those of each packed DLL too:
# a DLL found in one of the DLL_FOLDERs (the cross-built libraries, the MinGW runtime)
# is packed; one that is not must be part of Windows itself, else packing fails.
set -euo pipefail

exe=$1
zip=$2
shift 2
folders=("$@")

objdump=x86_64-w64-mingw32-objdump

# What every Windows has (the DLLs of the system folder that MinGW programs import).
system_dlls=" advapi32.dll bcrypt.dll comctl32.dll comdlg32.dll crypt32.dll dbghelp.dll gdi32.dll
  imm32.dll kernel32.dll kernelbase.dll msvcrt.dll ntdll.dll ole32.dll oleaut32.dll psapi.dll
  rpcrt4.dll secur32.dll setupapi.dll shell32.dll shlwapi.dll ucrtbase.dll user32.dll
  userenv.dll uuid.dll version.dll winmm.dll winspool.drv ws2_32.dll "

imports() {
  "$objdump" -p "$1" | awk '/DLL Name:/ { print $3 }'
}

find_dll() {
  local name=$1 folder found
  for folder in "${folders[@]}"; do
    [ -d "$folder" ] || continue
    found=$(find "$folder" -maxdepth 1 -iname "$name" -print -quit)
    if [ -n "$found" ]; then
      echo "$found"
      return 0
    fi
  done
  return 1
}

declare -A packed=()
queue=("$exe")
files=("$exe")
while [ ${#queue[@]} -gt 0 ]; do
  current=${queue[0]}
  queue=("${queue[@]:1}")
  while IFS= read -r dll; do
    [ -n "$dll" ] || continue
    key=${dll,,}
    [ -z "${packed[$key]:-}" ] || continue
    if path=$(find_dll "$dll"); then
      packed[$key]=1
      files+=("$path")
      queue+=("$path")
      echo "package-kqtool: $(basename "$current") needs $dll: packed"
    elif [[ "$system_dlls" == *" $key "* || "$key" == api-ms-win-* ]]; then
      packed[$key]=system
    else
      echo "package-kqtool: $(basename "$current") needs $dll, which is neither built here nor part of Windows" >&2
      exit 1
    fi
  done < <(imports "$current")
done

name=$(basename "$zip" .zip)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/$name"
cp "${files[@]}" "$stage/$name/"
x86_64-w64-mingw32-strip --strip-unneeded "$stage/$name"/*
mkdir -p "$(dirname "$zip")"
zip_abs=$(cd "$(dirname "$zip")" && pwd)/$(basename "$zip")
rm -f "$zip_abs"
(cd "$stage" && zip -q -X -r "$zip_abs" "$name")
echo "package-kqtool: $zip_abs ($(basename -a "${files[@]}" | tr '\n' ' '))"
