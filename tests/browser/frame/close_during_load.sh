#!/bin/sh
# The browser closed by the window manager while it loads a slow tape, as a
# user would: on a private X server with a window manager, the tape opened
# from the recent-file list, Alt+F4 on the main window while the progress
# dialog shows "Calculating block sizes...". The process must end by itself,
# normally, and the tape must be free for the fixer afterwards. (The scan
# before it is over too soon on any tape of test size to be caught from
# outside; frame_tests closes the window during the scan in-process.)
#
#   close_during_load.sh ORDAVIS64 ORDAMEND64 TAPEBUILD
set -u
ordavis=$1 ordamend=$2 tapebuild=$3

work=$(mktemp -d)
xpid= opid= bpid=
cleanup() {
    for pid in $bpid $opid $xpid; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# bzip2 blocks: the size pass decompresses every one of them, on one core
# here, which takes long enough to close in the middle.
image=$work/slow.het
"$tapebuild" --format het-bzip2 "$image" 'blocks 1600x65535 text bzip2' >/dev/null || fail "tapebuild"
export ORDAVIS_INFLATE_THREADS=1

. "$(dirname "$0")/../../common/xsession.sh"

# The settings store of this run only, with the tape as recent file 1.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/Halvren"
printf '[Recent%%20File%%20List]\nFile1=%s\n' "$image" >"$XDG_CONFIG_HOME/Halvren/Ordavis64.conf"

"$ordavis" >"$work/ordavis.log" 2>&1 &
opid=$!
until_ok 60 shown 'Untitled - Ordavis64' || fail "the main window did not show"
main=$found
xdotool windowactivate --sync "$main" key --clearmodifiers alt+f
# The File menu: a window of the program's besides the main window.
menu_shows() { xdotool search --onlyvisible --classname '^Ordavis64$' 2>/dev/null | grep -qvx "$main"; }
until_ok 30 menu_shows || fail "the File menu did not open"
xdotool key 1

caption='Calculating block sizes'
until_ok 60 shown "$caption" || fail "no progress dialog \"$caption\""
kill -0 "$opid" 2>/dev/null || fail "the program ended before the close"
xdotool windowactivate --sync "$main" key --clearmodifiers alt+F4

waited=0
while kill -0 "$opid" 2>/dev/null; do
    [ $waited -ge 300 ] && fail "still running 30 s after its window was closed"
    sleep 0.1
    waited=$((waited + 1))
done
wait "$opid"
status=$?
opid=
[ $status -eq 0 ] || fail "exit status $status"
grep -q 'MainWnd' "$XDG_CONFIG_HOME/Halvren/Ordavis64.conf" || fail "the window placement was not saved"
"$ordamend" /r /q "$image" >"$work/ordamend.log" 2>&1 || { cat "$work/ordamend.log"; fail "the tape is still held"; }
echo "ok: closed while calculating block sizes, ended $((waited * 100)) ms after the close"
