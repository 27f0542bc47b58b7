#!/usr/bin/env bash
# Runs the whole test suite as on a fresh machine: fontconfig sees only the
# fonts of the packages scripts/install-deps.sh installs (scripts/fresh-fonts.conf,
# with a cache of this run's), once with no locale set, once with LC_ALL=C,
# once with LC_ALL=en_US.UTF-8 where the machine has that locale, and once
# with QT_QPA_PLATFORM=offscreen in the environment. Not part of `make test`.
#
#   scripts/test-fresh-fonts.sh [BUILD_DIR] [-- CTEST_ARGS...]
#
# BUILD_DIR is a configured and built tree (build by default); CTEST_ARGS go
# to every ctest run (-j2 --output-on-failure by default).
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift
ctest_args=("$@")
[ ${#ctest_args[@]} -eq 0 ] && ctest_args=(-j2 --output-on-failure)

[ -f "$build/CTestTestfile.cmake" ] || { echo "test-fresh-fonts: $build is not a built tree" >&2; exit 2; }
build=$(cd "$build" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FONTCONFIG_FILE="$here/fresh-fonts.conf"
export XDG_CACHE_HOME="$work/cache"

# Every font fontconfig now lists must come from a package install-deps.sh
# names, or the run would not be a fresh machine's.
font_packages=$(sed -n 's/^ *\(fonts-[a-z0-9-]*\).*/\1/p' "$here/install-deps.sh")
strays=0
while IFS= read -r file; do
    owner=$(dpkg -S "$file" 2>/dev/null | cut -d: -f1)
    if ! grep -qx -- "$owner" <<<"$font_packages"; then
        echo "test-fresh-fonts: $file (${owner:-no package}) is not a font install-deps.sh installs" >&2
        strays=1
    fi
done < <(fc-list --format='%{file}\n' | sort -u)
[ $strays -eq 0 ] || exit 2
for package in $font_packages; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        { echo "test-fresh-fonts: $package is missing; run scripts/install-deps.sh" >&2; exit 2; }
done
echo "fonts: $(fc-list : family | sort -u | paste -sd, -)"

# One ctest run with the locale variables cleared and then name=value... set.
results=()
failed=0
run() {
    local label=$1
    shift
    echo
    echo "=== $label"
    (
        unset LANG LANGUAGE LC_ALL LC_CTYPE LC_NUMERIC LC_TIME LC_COLLATE LC_MONETARY LC_MESSAGES \
              LC_PAPER LC_NAME LC_ADDRESS LC_TELEPHONE LC_MEASUREMENT LC_IDENTIFICATION QT_QPA_PLATFORM
        for assignment in "$@"; do export "${assignment?}"; done
        cd "$build" && ctest "${ctest_args[@]}"
    ) >"$work/ctest.log" 2>&1
    local status=$?
    grep -E '^[0-9]+% tests passed|^[[:space:]]+[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess|Not Run|Exception|Child)' \
        "$work/ctest.log"
    [ $status -eq 0 ] || { failed=1; cp "$work/ctest.log" "$build/fresh-fonts-$(printf %s "$label" | tr -c 'A-Za-z0-9_.=-' _).log"; }
    results+=("$label: $([ $status -eq 0 ] && echo passed || echo FAILED)")
}

run "no locale"
run "LC_ALL=C" LC_ALL=C
if locale -a 2>/dev/null | grep -qix 'en_US.utf-\?8'; then
    run "LC_ALL=en_US.UTF-8" LC_ALL=en_US.UTF-8
else
    results+=("LC_ALL=en_US.UTF-8: not run, the machine has no such locale")
fi
run "QT_QPA_PLATFORM=offscreen" QT_QPA_PLATFORM=offscreen

echo
printf '%s\n' "${results[@]}"
[ $failed -eq 0 ] || echo "the logs of failed runs are in $build/fresh-fonts-*.log"
exit $failed
