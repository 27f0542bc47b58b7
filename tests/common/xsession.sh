# Sourced by the window tests that run on a private X server with a window
# manager, as a user sees the program. Needs $work (a scratch folder) and
# fail(); starts Xvfb and openbox, exports DISPLAY, and leaves their process
# ids in $xpid and $bpid for the caller's cleanup.

# The window goes to the X server of this test, whatever Qt platform the
# environment names (ctest may run with QT_QPA_PLATFORM=offscreen).
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

# until_ok SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds, for
# at most SECONDS (generous: the machine may be busy); fails when it never
# does. Windows are looked for this way rather than with xdotool search --sync:
# a window that goes while xdotool walks the tree (a menu closing) ends xdotool
# with an X error, which here only costs one try.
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

# shown NAME: a visible window whose title matches NAME, its id in $found.
shown() { found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1); [ -n "$found" ]; }

# A display number of the server's own choosing, so runs side by side do not meet.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xpid=$!
exec 3>&-
until_ok 30 test -s "$work/display" || fail "Xvfb did not start"
DISPLAY=:$(cat "$work/display")
export DISPLAY
openbox >/dev/null 2>&1 &
bpid=$!
# The window manager is up once it has put its desktops on the root window.
until_ok 30 xdotool get_num_desktops || fail "openbox did not start"
