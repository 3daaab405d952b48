# Sourced by tools/test.sh and tools/run.sh: one Xvfb and one Wine prefix for a whole run.
# Needs $build set. Exports DISPLAY, VIMORA_WINEPREFIX, VIMORA_XDG_DATA_HOME for tools/wine-run;
# stop_session (installed as an EXIT trap) ends the prefix's wineserver and the Xvfb;
# begin_session [keep-display] installs the traps and starts the session, or exits.

session_xvfb=""
session_tmp=""
session_lock=""

stop_session() {
    if [ -n "${VIMORA_WINEPREFIX:-}" ] && [ -n "$session_lock" ]; then
        WINEPREFIX=$VIMORA_WINEPREFIX wineserver -k {session_lock}>&- >/dev/null 2>&1
        WINEPREFIX=$VIMORA_WINEPREFIX wineserver -w {session_lock}>&- >/dev/null 2>&1
    fi
    if [ -n "$session_xvfb" ]; then
        kill "$session_xvfb" 2>/dev/null
        wait "$session_xvfb" 2>/dev/null
        session_xvfb=""
    fi
    [ -n "$session_tmp" ] && rm -rf "$session_tmp"
    session_tmp=""
}

# start_session [keep-display]: with keep-display and DISPLAY set, runs on that display.
start_session() {
    export VIMORA_WINEPREFIX=$build/wineprefix
    session_tmp=$(mktemp -d "${TMPDIR:-/tmp}/vimora-session.XXXXXX")
    : "${VIMORA_XDG_DATA_HOME:=$session_tmp/xdg-data}"
    export VIMORA_XDG_DATA_HOME
    # Take the prefix for this run: wait for other sessions on it, then share it with our own
    # wine-run calls (which take the same lock shared).
    exec {session_lock}>>"$VIMORA_WINEPREFIX.session.lock"
    flock -x "$session_lock"
    WINEPREFIX=$VIMORA_WINEPREFIX wineserver -k {session_lock}>&- >/dev/null 2>&1
    if [ "${1:-}" != keep-display ] || [ -z "${DISPLAY:-}" ]; then
        (exec {session_lock}>&-; exec Xvfb -displayfd 9 -screen 0 "${VIMORA_SCREEN:-1280x1024x24}" \
            -nolisten tcp -noreset 9>"$session_tmp/display" >"$session_tmp/xvfb.log" 2>&1) &
        session_xvfb=$!
        for _ in $(seq 100); do
            [ -s "$session_tmp/display" ] && break
            kill -0 "$session_xvfb" 2>/dev/null || break
            sleep 0.1
        done
        local number
        number=$(head -n1 "$session_tmp/display" 2>/dev/null)
        if [ -z "$number" ]; then
            echo "Xvfb did not start:" >&2
            cat "$session_tmp/xvfb.log" >&2
            return 1
        fi
        export DISPLAY=:$number
    fi
    flock -s "$session_lock"
    local t0=$SECONDS
    local fresh=0
    [ -f "$VIMORA_WINEPREFIX/.vimora-ready" ] || fresh=1
    "$root/tools/wine-run" --prepare {session_lock}>&- || return 1
    [ $fresh = 1 ] && echo "-- made the Wine prefix $VIMORA_WINEPREFIX in $((SECONDS - t0)) s"
    return 0
}

# The traps and the start every script of ours opens its run with.
begin_session() {
    trap stop_session EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    start_session "$@" || { echo "could not start the Wine session"; exit 1; }
}
