#!/bin/sh
# Runs a command on an X server of its own:
#   own-x-server.sh [-s SCREEN] COMMAND [ARG...]
# SCREEN is Xvfb's screen (default 1280x900x24). The server picks its display
# number itself (-displayfd), taking the first number whose lock and sockets
# no other server holds, so servers started side by side, or beside another X
# server of the machine, never share one. The command runs once the server
# answers, with DISPLAY set to it; its exit status is this script's. Where the
# server does not start or does not answer, the script says so with the
# server's own words and exits 125.
set -u
screen=1280x900x24
if [ "${1:-}" = "-s" ]; then
    screen=$2
    shift 2
fi
if [ $# -eq 0 ]; then
    echo "own-x-server.sh: no command given" >&2
    exit 125
fi
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "own-x-server.sh: Xvfb is not installed" >&2
    exit 125
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/own-x-server.XXXXXX") || exit 125
server=
finish() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$work"
}
trap 'finish; exit 143' TERM
trap 'finish; exit 130' INT
trap 'finish; exit 129' HUP

mkfifo "$work/display" || { finish; exit 125; }
# The server writes its display number into the pipe once it listens; the
# read ends empty where it exits first.
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$work/display" 2>"$work/log" </dev/null &
server=$!
display=
read -r display <"$work/display"
case "$display" in
'' | *[!0-9]*)
    echo "own-x-server.sh: Xvfb did not start:" >&2
    cat "$work/log" >&2
    finish
    exit 125
    ;;
esac
DISPLAY=":$display"
export DISPLAY
# Listening is not yet answering: ask it until it does, as long as it runs.
tries=0
until xdpyinfo >/dev/null 2>&1; do
    if ! kill -0 "$server" 2>/dev/null; then
        echo "own-x-server.sh: Xvfb on $DISPLAY ended before it answered:" >&2
        cat "$work/log" >&2
        server=
        finish
        exit 125
    fi
    tries=$((tries + 1))
    if [ "$tries" -ge 600 ]; then
        echo "own-x-server.sh: Xvfb on $DISPLAY did not answer in a minute:" >&2
        cat "$work/log" >&2
        finish
        exit 125
    fi
    sleep 0.1
done
unset XAUTHORITY
"$@" &
child=$!
trap 'kill -TERM "$child" 2>/dev/null; wait "$child"; finish; exit 143' TERM
trap 'kill -INT "$child" 2>/dev/null; wait "$child"; finish; exit 130' INT
wait "$child"
status=$?
finish
exit "$status"
