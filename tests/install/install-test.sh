#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks what a desktop needs.
# Usage: install-test.sh BUILD_DIR DESKTOP_FILE_VALIDATE
set -u
build=$1
validate=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; fail "cmake --install"; }
rm -f "$prefix.log"

for file in \
    bin/Ordavis64 bin/Ordamend64 \
    lib/ordavis64/libordaviswindow.so \
    share/ordavis64/Ordavis.qhc share/ordavis64/Ordavis.qch \
    share/icons/hicolor/scalable/apps/ordavis64.svg \
    share/applications/ordavis64.desktop \
    share/mime/packages/ordavis64.xml \
    share/man/man1/Ordavis64.1 share/man/man1/Ordamend64.1; do
  [ -s "$prefix/$file" ] || fail "missing $file"
done
[ -x "$prefix/bin/Ordavis64" ] && [ -x "$prefix/bin/Ordamend64" ] || fail "programs not executable"

"$validate" "$prefix/share/applications/ordavis64.desktop" || fail "desktop-file-validate"
grep -q '^MimeType=application/x-emulated-tape;application/x-simh-tape;$' "$prefix/share/applications/ordavis64.desktop" || fail "desktop entry without the MIME types"
for glob in aws het fkt; do
  grep -q "<glob pattern=\"\*\.$glob\"/>" "$prefix/share/mime/packages/ordavis64.xml" || fail "MIME type without *.$glob"
done
grep -q '<glob pattern="\*\.tap" weight="20"/>' "$prefix/share/mime/packages/ordavis64.xml" || fail "MIME type without *.tap"
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/ordavis64.svg" || fail "icon is not SVG"

# The manual pages carry the programs' own usage texts.
grep -q '^\.TH Ordavis64 1' "$prefix/share/man/man1/Ordavis64.1" || fail "Ordavis64.1 header"
grep -q 'Ordavis64 \\-\\-summary \[\\-\\-json\] IMAGE' "$prefix/share/man/man1/Ordavis64.1" || fail "Ordavis64.1 lacks the --help text"
grep -q '/r     read\\-only' "$prefix/share/man/man1/Ordamend64.1" || fail "Ordamend64.1 lacks the usage text"
if command -v groff > /dev/null; then
  groff -man -Tutf8 "$prefix/share/man/man1/Ordamend64.1" 2>&1 > /dev/null | grep -q . && fail "Ordamend64.1 has roff warnings"
fi

# The installed programs run from the prefix.
out=$("$prefix/bin/Ordavis64" --version) || fail "Ordavis64 --version status $?"
grep -q '^Ordavis64: Kelvane -- Version 1.9.0.6208$' <<< "$out" || fail "Ordavis64 --version: $out"
out=$("$prefix/bin/Ordamend64" --version) || fail "Ordamend64 --version status $?"
grep -q '^Ordamend64: ' <<< "$out" || fail "Ordamend64 --version: $out"
# The window comes up from the installed module (it then waits on the
# message that the image cannot be opened, until the timeout ends it).
err=$(cd "$prefix" && QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$prefix/config" timeout 5 "$prefix/bin/Ordavis64" "$prefix/none.aws" 2>&1)
status=$?
[ "$status" -ne 3 ] || fail "installed program did not find its window module: $err"

[ "$failures" -eq 0 ] && echo "install into $prefix: all files present and valid"
exit "$failures"
