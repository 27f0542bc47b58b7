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

export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# until_ok SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds.
until_ok() {
    deadline=$(($1 * 10))
    shift
    tries=0
    until "$@" >/dev/null 2>&1; do
        [ $tries -ge $deadline ] && return 1
        sleep 0.1
        tries=$((tries + 1))
    done
}

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
exec 3>&-
until_ok 30 test -s "$work/display" || fail "Xvfb did not start"
DISPLAY=:$(cat "$work/display")
export DISPLAY
openbox >/dev/null 2>&1 &
bpid=$!
until_ok 30 xdotool get_num_desktops || fail "openbox did not start"

export XDG_CONFIG_HOME="$work/config"
"$ordavis" "$image" >"$work/ordavis.log" 2>&1 &
opid=$!
shown() { found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1); [ -n "$found" ]; }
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
