#!/usr/bin/env bash
# Damaged store and folders: a truncated store, a store filled with garbage,
# a read-only store, a read-only data folder and a store that is a folder.
# Each start must end with the store's fatal message (or a clear failure) and
# leave every file of the library byte-identical, with no side file added.
# Runs the application as an unprivileged user, so file modes bind. Not part
# of the test run. Needs root (for the user switch), dbus-daemon, python3 and
# the soak_driver target. Runs in homes and on session buses of their own.
# Usage: tests/soak/damaged_store.sh [build folder]
set -euo pipefail
. "$(dirname "$0")/common.sh"
[ "$(id -u)" -eq 0 ] || { echo "run as root (the application runs as nobody)" >&2; exit 2; }
as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)

soak_setup damaged "${1:-}"
chmod 0755 "$work"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# Listing with modes and checksums of everything under a folder.
snapshot() {
    "$py" - "$1" <<'PY'
import hashlib, os, stat, sys
top = sys.argv[1]
for folder, dirs, files in sorted(os.walk(top)):
    dirs.sort()
    for name in sorted(dirs + files):
        path = os.path.join(folder, name)
        st = os.lstat(path)
        digest = ""
        if stat.S_ISREG(st.st_mode):
            with open(path, "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
        print(oct(st.st_mode), os.path.relpath(path, top), digest)
PY
}

# A library with a few prompts, made by the application itself.
make_library() { # home
    local home=$1
    mkdir -p "$home"
    soak_home "$home"
    chown -R 65534:65534 "$home"
    local env=(env XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
               XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen HOME="$home/home")
    soak_bus "$home" "${as_user[@]}"
    local address=$DBUS_SESSION_BUS_ADDRESS
    "${as_user[@]}" "${env[@]}" DBUS_SESSION_BUS_ADDRESS="$address" "$app" >"$home/make.log" 2>&1 &
    local app_pid=$!
    pids+=("$app_pid")
    local saved=0
    for i in $(seq 1 600); do
        out=$("${as_user[@]}" env DBUS_SESSION_BUS_ADDRESS="$address" gdbus call --session --timeout 120 \
              --dest org.kestrum.Kestrum --object-path /org/kestrum/Kestrum --method org.kestrum.Kestrum.SaveText \
              "'damaged store prompt $saved about gardens and rivers'" 2>/dev/null || true)
        [[ $out == *saved* ]] && saved=$((saved + 1))
        [ "$saved" -ge 3 ] && break
        sleep 0.1
    done
    kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
    soak_stop_bus "$home"
    [ "$saved" -ge 3 ] || { echo "could not make the library in $home" >&2; tail "$home/make.log" >&2; return 1; }
    # Everything into the store file itself, so the damage hits the records.
    "${as_user[@]}" "$py" -c 'import sqlite3, sys; c = sqlite3.connect(sys.argv[1]); c.execute("PRAGMA wal_checkpoint(TRUNCATE)"); c.close()' \
        "$home/data/Kestrum/store.sqlite"
}

# Starts the application on a damaged library; it must end by itself.
start_damaged() { # home -> prints exit status and message
    local home=$1
    local env=(env XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
               XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen HOME="$home/home"
               DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent)
    "${as_user[@]}" "${env[@]}" timeout 120 "$app" >"$home/run.log" 2>&1 && rc=0 || rc=$?
    echo "$rc"
}

failures=0
results=()
for case in truncated garbage readonly-store readonly-folder store-is-folder; do
    home="$work/$case"
    make_library "$home"
    root="$home/data/Kestrum"
    store="$root/store.sqlite"
    size=$(stat -c %s "$store")
    case $case in
        truncated)       truncate -s $((size / 3)) "$store"; rm -f "$store-wal" "$store-shm" ;;
        garbage)         head -c "$size" /dev/urandom >"$store"; rm -f "$store-wal" "$store-shm" ;;
        readonly-store)  rm -f "$store-wal" "$store-shm"; chmod 0400 "$store" ;;
        readonly-folder) chmod 0500 "$root" ;;
        store-is-folder) rm -f "$store" "$store-wal" "$store-shm"; mkdir "$store"; chown 65534:65534 "$store" ;;
    esac
    before=$(snapshot "$root")
    rc=$(start_damaged "$home")
    after=$(snapshot "$root")
    message=$(grep -m1 '^Failed to initialize' "$home/run.log" || tail -n1 "$home/run.log")
    verdict=ok
    if [ "$rc" -eq 0 ] || [ "$rc" -eq 124 ]; then verdict="ran on (exit $rc)"; fi
    if [[ $message != "Failed to initialize ModelContainer: "* ]]; then verdict="no fatal message"; fi
    if [ "$before" != "$after" ]; then
        verdict="files changed"
        diff <(echo "$before") <(echo "$after") | head -n 10 >&2 || true
    fi
    [ "$verdict" = ok ] || failures=$((failures + 1))
    results+=("$case: exit=$rc files_identical=$([ "$before" = "$after" ] && echo yes || echo no) verdict=$verdict message=\"$message\"")
done
printf '%s\n' "${results[@]}"
echo "cases=${#results[@]} failures=$failures"
[ "$failures" -eq 0 ]
