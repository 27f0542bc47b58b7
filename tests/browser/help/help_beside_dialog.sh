#!/bin/sh
# The help window opened with F1 from a modal dialog can be used while the
# dialog stays open, as a user would try it: on a private X server with a
# window manager, Find is opened with Ctrl+F, F1 opens the help window, and a
# click into the help window must make it the active window, with Find still
# up. (A dialog that blocked the whole program kept the help window from
# taking the click, and Find stayed active.)
#
#   help_beside_dialog.sh ORDAVIS64 TAPEBUILD
set -u
ordavis=$1 tapebuild=$2

work=$(mktemp -d)
xpid= opid= bpid=
cleanup() {
    for pid in $opid $bpid $xpid; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

image=$work/tape.aws
"$tapebuild" "$image" 'blocks 3x80 text; tm' >/dev/null || fail "tapebuild"

. "$(dirname "$0")/../../common/xsession.sh"

export XDG_CONFIG_HOME="$work/config"
"$ordavis" "$image" >"$work/ordavis.log" 2>&1 &
opid=$!
active_is() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
until_ok 60 shown 'tape.aws - Ordavis64' || fail "the main window did not show"
main=$found

xdotool windowactivate --sync "$main" key --clearmodifiers ctrl+f
until_ok 30 shown '^Find$' || fail "Find did not open"
find=$found
until_ok 30 active_is Find || fail "Find did not take the focus"
xdotool key --clearmodifiers F1
until_ok 60 shown '^Ordavis Help$' || fail "F1 opened no help window"
help=$found

# A click inside the help window, away from its title bar.
eval "$(xdotool getwindowgeometry --shell "$help")"
xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
until_ok 30 active_is 'Ordavis Help' || fail "the help window did not take the click: $(xdotool getactivewindow getwindowname)"
shown '^Find$' || fail "Find closed"
# And the dialog is still the user's to finish.
xdotool windowactivate --sync "$find" key --clearmodifiers Escape
until_ok 30 sh -c "! xdotool search --onlyvisible --name '^Find$' | grep -q ." || fail "Escape did not close Find"
echo "PASS"
