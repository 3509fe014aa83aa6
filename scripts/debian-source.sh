#!/usr/bin/env bash
# debian-source.sh CACHE PACKAGE DEST [VERSION_OF]
#
# Unpacks the Debian source package PACKAGE into DEST (replaced), fetched with apt-get
# source through a private apt configuration under CACHE: deb-src entries for the same
# archive and suites the machine's apt already uses (read from its sources, never
# changed), with lists and downloads kept under CACHE so that a second build fetches
# nothing. VERSION_OF names an installed binary package (zlib1g-dev): the source of that
# very version is taken when the archive still has it, so that the cross build uses the
# code the native build links; else the newest one.
set -euo pipefail

cache=$1
package=$2
dest=$3
version_of=${4:-}

apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/sources.list.d" "$cache/src"

codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")

# deb-src twins of the system's deb entries for this release (one-line and deb822 files).
write_sources() {
  local out=$apt_dir/sources.list.d/debian-src.sources
  local tmp=$out.new
  : >"$tmp"
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    awk -v rel="$codename" '
      $1 == "deb" {
        i = 2; opts = ""
        if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
        uri = $i; suite = $(i + 1); comps = ""
        for (j = i + 2; j <= NF; j++) comps = comps " " $j
        if (rel == "" || suite ~ "^" rel "([-/]|$)") {
          signed = ""
          if (match(opts, /signed-by=[^] ]+/)) signed = substr(opts, RSTART + 10, RLENGTH - 10)
          print "Types: deb-src"; print "URIs: " uri; print "Suites: " suite
          print "Components:" comps
          if (signed != "") print "Signed-By: " signed
          print ""
        }
      }' "$f" >>"$tmp"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # A stanza is kept when it is enabled, carries deb and names this release.
    awk -v rel="$codename" '
      function flush() {
        if (n > 0 && types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no" && (rel == "" || suites ~ "(^|[ \t])" rel "([-/ \t]|$)")) {
          print "Types: deb-src"
          for (k = 1; k <= n; k++) print lines[k]
          print ""
        }
        n = 0; types = ""; suites = ""; enabled = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      {
        if (tolower($1) == "types:") { types = $0; sub(/^[^:]*:/, "", types); next }
        if (tolower($1) == "suites:") { suites = $0; sub(/^[^:]*:/, "", suites) }
        if (tolower($1) == "enabled:") { enabled = tolower($2) }
        lines[++n] = $0
      }
      END { flush() }' "$f" >>"$tmp"
  done
  if ! [ -s "$tmp" ]; then
    echo "debian-source: no Debian archive for '$codename' found in the apt sources" >&2
    exit 1
  fi
  if ! cmp -s "$tmp" "$out"; then
    mv "$tmp" "$out"
    rm -f "$apt_dir/updated"
  else
    rm -f "$tmp"
  fi
}

apt_options=(
  -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir"
  -o "Dir::Cache::archives=$apt_dir/archives"
  -o "Dir::Cache::pkgcache="
  -o "Dir::Cache::srcpkgcache="
  -o "Debug::NoLocking=true"
  -o "APT::Sandbox::User=$(id -un)"
  -o "APT::Get::Only-Source=true"
)

# One update per cache (and per change of the system's sources); parallel callers wait.
exec 9>"$apt_dir/lock"
flock 9
write_sources
if ! [ -e "$apt_dir/updated" ]; then
  echo "debian-source: reading the source lists of the archive"
  apt-get "${apt_options[@]}" -qq update
  touch "$apt_dir/updated"
fi

# The versions the archive offers, newest first; that of the installed binary package
# goes first when it is among them. A mirror may lack a version its lists name (a
# security update not mirrored yet): then the next one is tried.
versions=$(apt-cache "${apt_options[@]}" showsrc "$package" | awk '/^Version:/ { print $2 }' |
  sort -u | sort -r -V)
if [ -z "$versions" ]; then
  echo "debian-source: the archive has no source package '$package'" >&2
  exit 1
fi
if [ -n "$version_of" ]; then
  have=$(dpkg-query -W -f '${source:Version}' "$version_of" 2>/dev/null || true)
  if [ -n "$have" ] && printf '%s\n' "$versions" | grep -qxF "$have"; then
    versions=$(printf '%s\n%s\n' "$have" "$versions" | awk '!seen[$0]++')
  fi
fi

work=$cache/src/$package
mkdir -p "$work"
request=
for v in $versions; do
  # The .dsc, tarballs and patches stay in $work: a second build downloads nothing.
  dsc=${package}_${v#*:}.dsc
  if (cd "$work" && apt-get "${apt_options[@]}" -qq --download-only source "$package=$v" >/dev/null 2>&1); then
    request=$package=$v
    break
  fi
  echo "debian-source: $package $v cannot be fetched, trying an older version" >&2
done
if [ -z "$request" ]; then
  echo "debian-source: no version of '$package' could be fetched" >&2
  exit 1
fi
rm -rf "$work/tree"
(cd "$work" && dpkg-source --no-check -x "$dsc" tree >/dev/null)
flock -u 9

rm -rf "$dest"
mkdir -p "$(dirname "$dest")"
mv "$work/tree" "$dest"
echo "debian-source: $request unpacked in $dest"
