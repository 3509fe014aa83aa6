#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR under /usr and checks what lands there:
# the exact list of files, a valid desktop entry, a MIME package the MIME database
# accepts (with the .kqf magic), and a thumbnailer entry whose command line works.
#   install-test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
fail() { echo "install-test: $*" >&2; exit 1; }

DESTDIR=$stage cmake --install "$build" --prefix /usr > "$work/install.log"

expected=(
  usr/bin/KQ_Workshop
  usr/bin/kqtool
  usr/share/applications/kq-workshop.desktop
  usr/share/icons/hicolor/256x256/apps/kq-workshop.png
  usr/share/icons/hicolor/scalable/apps/kq-workshop.svg
  usr/share/kq-workshop/Backgrounds/Concrete.png
  usr/share/kq-workshop/Backgrounds/Desert.png
  usr/share/kq-workshop/Backgrounds/Grass.png
  usr/share/kq-workshop/Backgrounds/Snow.png
  usr/share/mime/packages/kq-workshop.xml
  usr/share/thumbnailers/kq-workshop.thumbnailer
)
actual=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
if [ "$actual" != "$wanted" ]; then
  diff <(echo "$wanted") <(echo "$actual") >&2 || true
  fail "the installed files differ from the list (< expected, > installed)"
fi
[ -x "$stage/usr/bin/KQ_Workshop" ] && [ -x "$stage/usr/bin/kqtool" ] || fail "the programs are not executable"

desktop-file-validate "$stage/usr/share/applications/kq-workshop.desktop" ||
  fail "desktop-file-validate rejects the desktop entry"

# The MIME database of the package alone: globs for the four types, the .kqf magic as
# the four bytes K Q F NUL.
mkdir -p "$work/mime/packages"
cp "$stage/usr/share/mime/packages/kq-workshop.xml" "$work/mime/packages/"
XDG_DATA_DIRS=$work update-mime-database "$work/mime" > "$work/mime.log" 2>&1 || { cat "$work/mime.log" >&2; fail "update-mime-database failed"; }
[ ! -s "$work/mime.log" ] || { cat "$work/mime.log" >&2; fail "update-mime-database complained"; }
for pair in kqf:application/x-kq-sprite kqz:application/x-kq-zbuffer-sprite \
            kqx:application/x-kq-plain-sprite kqs:application/x-kq-shadow-sprite; do
  grep -q ":${pair#*:}:\*\.${pair%%:*}$" "$work/mime/globs2" || fail "no glob *.${pair%%:*} for ${pair#*:}"
done
grep -qa "application/x-kq-sprite" "$work/mime/magic" || fail "no magic for application/x-kq-sprite"
printf '>0=\000\004KQF\000' > "$work/rule"
grep -qaF -f <(printf '%s' "$(cat -v "$work/rule")") <(cat -v "$work/mime/magic") ||
  fail "the magic is not the four bytes KQF NUL at offset 0"

# The thumbnailer's command line, run with the staged kqtool on a sprite it makes.
entry=$stage/usr/share/thumbnailers/kq-workshop.thumbnailer
exec_line=$(sed -n 's/^Exec=//p' "$entry")
mimes=$(sed -n 's/^MimeType=//p' "$entry")
[ "$mimes" = "$(sed -n 's/^MimeType=//p' "$stage/usr/share/applications/kq-workshop.desktop")" ] ||
  fail "the thumbnailer and the desktop entry name different MIME types"
"$stage/usr/bin/kqtool" new 40 20 3 "$work/sprite.kqf"
read -r -a words <<< "$exec_line"
[ "${words[0]}" = kqtool ] || fail "the thumbnailer does not run kqtool: $exec_line"
args=()
for w in "${words[@]:1}"; do
  case $w in
    %s) args+=(64) ;;
    %i) args+=("$work/sprite.kqf") ;;
    %o) args+=("$work/thumb.png") ;;
    *) args+=("$w") ;;
  esac
done
"$stage/usr/bin/kqtool" "${args[@]}" || fail "the thumbnailer's command failed"
file "$work/thumb.png" | grep -q "PNG image data, 64 x 32, 8-bit/color RGBA" ||
  fail "unexpected thumbnail: $(file "$work/thumb.png")"
echo "install-test: ${#expected[@]} files installed, desktop entry, MIME package and thumbnailer checked"
