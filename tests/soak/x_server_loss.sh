#!/usr/bin/env bash
# X server loss: the application runs on an Xvfb of its own; captures arrive
# over the session bus (10-30 a round) and the X server is killed with
# SIGKILL 0-1.5 s after the last was sent (even rounds: 0-3 s after the
# first answer). The application must end by
# itself within a minute with status 1, its one-line message and no crash
# (no signal, no core, no "QMutex: destroying locked mutex"); after a
# restart on a new X server the library is checked as after the crash soak
# (store integrity, every row's files, no file without a row, every capture
# reported saved present). Not part of the test run.
# Usage: tests/soak/x_server_loss.sh [build folder] [rounds]
#        (defaults: build/test, 20). Needs dbus-daemon, gdbus, python3, Xvfb
#        and the soak_driver target. SOAK_DISPLAY picks the X display (:96).
#        Runs in a home and on a session bus of its own (see common.sh).
set -euo pipefail
. "$(dirname "$0")/common.sh"
soak_setup xloss "${1:-}"
rounds=${2:-20}
export QT_QPA_PLATFORM=xcb DISPLAY=${SOAK_DISPLAY:-:96}
ledger="$work/ledger"
: >"$ledger"
ulimit -c unlimited

xvfb_pid=
start_x() {
    Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >>"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "Xvfb did not start on $DISPLAY" >&2
    return 1
}
stop_x() {
    [ -n "$xvfb_pid" ] || return 0
    kill "-${1:-TERM}" "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
    # A killed server leaves its lock and socket behind.
    rm -f "/tmp/.X${DISPLAY#:}-lock" "/tmp/.X11-unix/X${DISPLAY#:}"
}

soak_bus "$work"
cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
    soak_stop_bus "$work"
    stop_x
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

message="kestrum: the connection to the X server was lost; quitting"
words=(garden river planet compiler recipe budget violin harbor meadow lantern kernel thunder)
clean=0 unclean=0 hung=0 survived=0 corrupted=0 captures=0
for round in $(seq 1 "$rounds"); do
    start_x
    log="$work/app-$round.log"
    start_app "$log"
    n=$((RANDOM % 21 + 10))
    pids=()
    for k in $(seq 1 "$n"); do
        captures=$((captures + 1))
        text="xloss $round-$k ${words[RANDOM % 12]} ${words[RANDOM % 12]} $RANDOM"
        ( out=$(call SaveText "'$text'") && [[ $out == *saved* ]] && echo "text $text" >>"$ledger" ) &
        pids+=($!)
    done
    # Odd rounds 0-1.5 s after the last was sent; even rounds once a capture
    # of the round has been answered, then 0-3 s later, among the inserts.
    if [ $((round % 2)) -eq 0 ]; then
        answered=$(wc -l <"$ledger")
        for _ in $(seq 1 600); do
            [ "$(wc -l <"$ledger")" -gt "$answered" ] && break
            sleep 0.1
        done
        delay=$((RANDOM % 3000))
    else
        delay=$((RANDOM % 1500))
    fi
    sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
    stop_x KILL
    for _ in $(seq 1 600); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$app_pid" 2>/dev/null; then
        hung=$((hung + 1))
        echo "round $round: still running a minute after the X server went" >&2
        stop_app KILL
    else
        rc=0; wait "$app_pid" 2>/dev/null || rc=$?
        app_pid=
        if [ "$rc" -eq 1 ] && grep -qxF "$message" "$log" && ! grep -q "QMutex" "$log"; then
            clean=$((clean + 1))
        else
            unclean=$((unclean + 1))
            KEEP=1
            echo "round $round: status $rc; last lines: $(tail -n 3 "$log" | tr '\n' '|')" >&2
        fi
    fi
    wait "${pids[@]}" 2>/dev/null || true
    rm -f "$work/cores"/core* 2>/dev/null || true
    # Files the exit orphaned count as old at the next launch, as after a real restart.
    find "$root/Data" -type f -exec touch -d '-2 minutes' {} + 2>/dev/null || true
    start_x
    start_app "$work/check.log"
    if report=$("$py" "$top/tests/soak/check_library.py" "$root" "$ledger"); then
        survived=$((survived + 1))
    else
        corrupted=$((corrupted + 1))
        KEEP=1
        echo "round $round: $report" >&2
    fi
    stop_app
    stop_x
done
echo "rounds=$rounds captures=$captures saved=$(wc -l <"$ledger") clean_exits=$clean unclean_exits=$unclean hung=$hung" \
     "libraries_whole=$survived libraries_damaged=$corrupted"
[ "$unclean" -eq 0 ] && [ "$hung" -eq 0 ] && [ "$corrupted" -eq 0 ]
