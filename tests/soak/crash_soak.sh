#!/usr/bin/env bash
# Crash soak: captures arrive over the session bus and by the copy-prompt hot
# key (pressed with XTest while another client owns the selection) while the
# application is killed with SIGKILL at random points (10-30 captures a round,
# the kill 0-1.5 s in, every fourth round 2-8 s in); after every restart
# the library is checked (store integrity, every row's files, no file without
# a row, every capture reported saved or seen committed still present). A
# crash of the application's own is kept with its core and a backtrace.
# Not part of the test run.
# Usage: tests/soak/crash_soak.sh [build folder] [captures]
#        (defaults: build/test, 1000). Needs dbus-daemon, gdbus, python3, Xvfb,
#        gdb and the soak_driver target. SOAK_DISPLAY picks the X display (:97).
#        Runs in a home and on a session bus of its own (see common.sh).
set -euo pipefail
. "$(dirname "$0")/common.sh"
soak_setup soak "${1:-}"
target=${2:-1000}
export QT_QPA_PLATFORM=xcb DISPLAY=${SOAK_DISPLAY:-:97}
ledger="$work/ledger"
pending="$work/hotkey-pending"
: >"$ledger"; : >"$pending"
ulimit -c unlimited
# A distinct small screenshot for every capture that may be one.
png_files "$work/png" "$target"
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

soak_bus "$work"
editor_pid=
cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null || true
    soak_stop_bus "$work"
    kill "$xvfb_pid" 2>/dev/null || true
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# Hot-key captures whose row is committed must survive the kill: record them
# as saved just before it.
committed_hotkeys() {
    "$py" - "$root" "$pending" >>"$ledger" <<'PY'
import os, sqlite3, sys
root, pending = sys.argv[1], sys.argv[2]
wanted = [l.rstrip("\n") for l in open(pending, encoding="utf-8")]
if not wanted or not os.path.exists(os.path.join(root, "store.sqlite")):
    sys.exit(0)
try:
    db = sqlite3.connect("file:%s?mode=ro" % os.path.join(root, "store.sqlite"), uri=True, timeout=5)
    paths = [p for (p,) in db.execute("SELECT text_file_path FROM prompt_item WHERE text_file_path IS NOT NULL")]
    db.close()
except sqlite3.Error:
    sys.exit(0)
texts = set()
for p in paths:
    try:
        with open(p, encoding="utf-8") as f:
            texts.add(f.read())
    except OSError:
        pass
for t in wanted:
    if t in texts:
        print("text " + t)
PY
    : >"$pending"
}

# The other program in front; it stays up across the application's restarts.
mkfifo "$work/editor.in"
"$driver" hotkey-editor <"$work/editor.in" >"$work/editor.log" 2>&1 &
editor_pid=$!
exec 5>"$work/editor.in"

own_crashes=0
words=(garden river planet compiler recipe budget violin harbor meadow lantern kernel thunder)
captures=0 kills=0 survived=0 corrupted=0 orphans=0 without_files=0 lost=0 round=0
start_app "$work/app.log"
started=$(date +%s)
while [ "$captures" -lt "$target" ]; do
    round=$((round + 1))
    n=$((RANDOM % 21 + 10))
    pids=()
    for k in $(seq 1 "$n"); do
        captures=$((captures + 1))
        choice=$((RANDOM % 10))
        if [ "$choice" -lt 3 ]; then
            text="hotkey $round-$k ${words[RANDOM % 12]} ${words[RANDOM % 12]} $RANDOM"
            echo "$text" >&5
            echo "$text" >>"$pending"
        elif [ "$choice" -lt 5 ]; then
            ( out=$(call SaveImage "$(cat "$work/png/$captures.png")") && [[ $out == *saved* ]] && echo "image" >>"$ledger" ) &
        else
            text="soak $round-$k ${words[RANDOM % 12]} ${words[RANDOM % 12]} ${words[RANDOM % 12]} $RANDOM"
            ( out=$(call SaveText "'$text'") && [[ $out == *saved* ]] && echo "text $text" >>"$ledger" ) &
        fi
        pids+=($!)
        # Now and then the library opens, which starts the annotation backfill.
        [ $((RANDOM % 7)) -eq 0 ] && call ShowLibrary >/dev/null &
    done
    # Somewhere inside the captures: the insert, the file writes, the tag
    # analysis, the backfill. Odd rounds 0-1.5 s after the last was sent;
    # even rounds once a capture of the round has been answered (a loaded
    # machine takes seconds for the first), then 0-3 s later, while the
    # rest are being worked on.
    if [ $((round % 2)) -eq 0 ]; then
        answered=$(wc -l <"$ledger")
        for _ in $(seq 1 600); do
            [ "$(wc -l <"$ledger")" -gt "$answered" ] && break
            kill -0 "$app_pid" 2>/dev/null || break
            sleep 0.1
        done
        delay=$((RANDOM % 3000))
    else
        delay=$((RANDOM % 1500))
    fi
    sleep "$((delay / 1000)).$(printf '%03d' $((delay % 1000)))"
    committed_hotkeys
    if kill -0 "$app_pid" 2>/dev/null; then
        kill -9 "$app_pid"
        wait "$app_pid" 2>/dev/null || true
        kills=$((kills + 1))
    else
        # It ended on its own: keep the core's backtrace.
        rc=0; wait "$app_pid" 2>/dev/null || rc=$?
        own_crashes=$((own_crashes + 1))
        KEEP=1
        core=$(ls -t "$work/cores"/core* 2>/dev/null | head -n1 || true)
        echo "round $round: the application ended by itself (status $rc); core: ${core:-none}" >&2
        if [ -n "$core" ]; then
            gdb -q -batch -ex 'thread apply all bt 30' "$app" "$core" >"$work/crash-$round.txt" 2>&1 || true
            mv "$core" "$work/core-$round"
        fi
    fi
    wait "${pids[@]}" 2>/dev/null || true
    # Files a kill orphaned count as old at the next launch, as they would after a real restart.
    find "$root/Data" -type f -exec touch -d '-2 minutes' {} + 2>/dev/null || true
    start_app "$work/app.log"
    if report=$("$py" "$top/tests/soak/check_library.py" "$root" "$ledger"); then
        survived=$((survived + 1))
    else
        echo "round $round: $report" >&2
    fi
    eval "$("$py" -c 'import json,sys; r=json.loads(sys.argv[1]); print("c=%d o=%d w=%d l=%d" % (r["integrity"]!="ok", r["orphans"], r["rowsWithoutFiles"], r["savedButLost"]))' "$report")"
    corrupted=$((corrupted + c)); orphans=$((orphans + o)); without_files=$((without_files + w)); lost=$((lost + l))
    echo "round $round: captures=$captures saved=$(wc -l <"$ledger") kills=$kills survived=$survived own_crashes=$own_crashes" \
         "corrupted=$corrupted orphans=$orphans without_files=$without_files lost=$lost" >&2
done
saved=$(wc -l <"$ledger")
echo "captures=$captures saved=$saved hotkey_saved=$(grep -c '^text hotkey' "$ledger" || true) kills=$kills survived=$survived own_crashes=$own_crashes corrupted=$corrupted" \
     "orphans_after_restart=$orphans rows_without_files=$without_files saved_but_lost=$lost" \
     "seconds=$(( $(date +%s) - started ))"
[ "$survived" -eq "$((kills + own_crashes))" ] && [ "$own_crashes" -eq 0 ]
