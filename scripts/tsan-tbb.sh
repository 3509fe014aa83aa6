#!/usr/bin/env bash
# oneTBB built with ThreadSanitizer, for `make tsan`. ThreadSanitizer sees only what is
# compiled with it: with Debian's libtbb, the hand-over of work between its threads is
# invisible and every frame loop would be reported as a race. So the tests link a
# oneTBB built from Debian's own source package with -fsanitize=thread.
#   scripts/tsan-tbb.sh DIR   leaves the CMake package in DIR/install/lib/cmake/TBB
# Does nothing when DIR already holds it.
set -euo pipefail
dir=$(mkdir -p "$1" && cd "$1" && pwd)
if [ -f "$dir/install/lib/cmake/TBB/TBBConfig.cmake" ]; then
  exit 0
fi
jobs=$(nproc 2>/dev/null || echo 2)

# The source package, fetched with apt from a list of its own (no change to the system's).
apt_dir="$dir/apt"
mkdir -p "$apt_dir/lists/partial" "$dir/source"
echo "deb-src http://deb.debian.org/debian bookworm main" >"$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=/dev/null"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Debug::NoLocking=1" -qq)
if ! ls "$dir"/source/onetbb_*.orig.tar.* >/dev/null 2>&1; then
  apt-get "${apt_options[@]}" update
  (cd "$dir/source" && apt-get "${apt_options[@]}" source --download-only onetbb)
fi
rm -rf "$dir/src"
mkdir -p "$dir/src"
tar -xf "$dir"/source/onetbb_*.orig.tar.* -C "$dir/src" --strip-components=1

cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTBB_SANITIZE=thread \
  -DTBB_TEST=OFF -DTBB_EXAMPLES=OFF -DTBBMALLOC_BUILD=OFF -DTBB_STRICT=OFF \
  -DCMAKE_INSTALL_PREFIX="$dir/install" >/dev/null
cmake --build "$dir/build" -j "$jobs"
cmake --install "$dir/build" >/dev/null
