#!/usr/bin/env bash
# Restore kill soak: a library of a few thousand prompts is replaced by a
# backup, over and over, and the restoring process is killed with SIGKILL at
# a random moment of each restore. After every kill the application is
# started (its launch finishes or undoes the cut-short restore) and stopped,
# then the library must be the old one or the new one, whole: store
# integrity, every row's files, no file without a row, the same prompts,
# texts and files as one of the two, and no staging folder left.
# Not part of the test run.
# Usage: tests/soak/restore_soak.sh [build folder] [rounds] [prompts]
#        (defaults: build/test, 20, 3000). Needs dbus-daemon, gdbus,
#        python3, Xvfb and the soak_driver target. SOAK_DISPLAY picks the X
#        display (:98). Runs in a home and on a session bus of its own.
set -euo pipefail
. "$(dirname "$0")/common.sh"
soak_setup restore "${1:-}"
rounds=${2:-20}
prompts=${3:-3000}
export QT_QPA_PLATFORM=xcb DISPLAY=${SOAK_DISPLAY:-:98}
Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
soak_bus "$work"
restore_pid=
cleanup() {
    [ -n "$restore_pid" ] && kill -9 "$restore_pid" 2>/dev/null || true
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
    soak_stop_bus "$work"
    kill "$xvfb_pid" 2>/dev/null || true
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# What a user finds in the library, independent of the ids a restore makes up
# for tag and version records: every prompt's fields and the names and
# contents of every file below Data/ (a staging folder left behind shows).
fingerprint() {
    "$py" - "$root" <<'PY'
import hashlib, os, sqlite3, sys
root = sys.argv[1]
db = sqlite3.connect("file:%s?mode=ro" % os.path.join(root, "store.sqlite"), uri=True, timeout=30)
h = hashlib.sha256()
for row in db.execute("SELECT id, title, category, tags_storage, click_count, rating, is_favorite, created_at,"
                      " text_file_path, image_file_path, current_version_number FROM prompt_item ORDER BY id"):
    h.update(repr(row).encode())
for row in db.execute("SELECT p.id, v.version_number, v.text_file_path FROM prompt_version v"
                      " JOIN prompt_item p ON p.id = v.prompt_id ORDER BY p.id, v.version_number"):
    h.update(repr(row).encode())
for row in db.execute("SELECT p.id, t.canonical, t.position FROM tag_entity t JOIN prompt_item p ON p.id = t.prompt_id"
                      " ORDER BY p.id, t.position"):
    h.update(repr(row).encode())
db.close()
data = os.path.join(root, "Data")
for folder, dirs, files in sorted(os.walk(data)):
    dirs.sort()
    for name in sorted(files):
        path = os.path.join(folder, name)
        h.update(os.path.relpath(path, data).encode())
        with open(path, "rb") as f:
            h.update(hashlib.sha256(f.read()).digest())
print(h.hexdigest()[:16])
PY
}

staging_left() {
    find "$root/Data" -maxdepth 1 -name '.kestrum-restore-*' | wc -l
}

started=$(date +%s)
echo "seeding $prompts prompts"
"$driver" seed "$root" "$prompts" first 0 >/dev/null
"$driver" backup "$root" >/dev/null
"$driver" seed "$root" $((prompts / 3)) second $((prompts / 3)) >/dev/null
"$driver" backup "$root" >/dev/null
mapfile -t archives < <(ls -1 "$root/Backups/"*.kestrumbackup | sort)
[ "${#archives[@]}" -eq 2 ] || { echo "expected two archives" >&2; exit 1; }

# Each archive restored once in full: what "new" looks like, and how long a
# restore takes (the kills fall within it).
declare -A print_of
restore_ms=0
for archive in "${archives[@]}"; do
    t0=$(date +%s%N)
    [ "$("$driver" restore "$root" "$archive")" = saved ] || { echo "a full restore failed" >&2; exit 1; }
    t1=$(date +%s%N)
    restore_ms=$(( (t1 - t0) / 1000000 ))
    # As it is after the launch that follows a restore.
    start_app "$work/app.log"
    stop_app TERM
    print_of[$archive]=$(fingerprint)
done
echo "a full restore of ${prompts} prompts: ${restore_ms} ms"
current=${archives[1]}
old_count=0; new_count=0; finished_count=0; failures=0
for round in $(seq 1 "$rounds"); do
    # Alternate targets; the kill anywhere in the run, every other round in
    # its second half, where the swap is.
    if [ "$current" = "${archives[0]}" ]; then target=${archives[1]}; else target=${archives[0]}; fi
    before=$(fingerprint)
    if [ $((round % 2)) -eq 0 ]; then
        delay=$(( restore_ms / 2 + RANDOM % (restore_ms * 6 / 10 + 1) ))
    else
        delay=$(( RANDOM % (restore_ms + 1) ))
    fi
    "$driver" restore "$root" "$target" >"$work/restore.log" 2>&1 &
    restore_pid=$!
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    if kill -9 "$restore_pid" 2>/dev/null; then killed=yes; else killed=no; fi
    wait "$restore_pid" 2>/dev/null || true
    restore_pid=
    left_by_kill=$(staging_left)
    # The next launch.
    start_app "$work/app.log"
    stop_app TERM
    after=$(fingerprint)
    left=$(staging_left)
    if check=$("$py" "$soak_top/tests/soak/check_library.py" "$root" /dev/null); then whole=yes; else whole=no; fi
    if [ "$after" = "$before" ]; then outcome=old
    elif [ "$after" = "${print_of[$target]}" ]; then outcome=new; current=$target
    else outcome=neither; fi
    ok=yes
    if [ "$outcome" = neither ] || [ "$left" -ne 0 ] || [ "$whole" = no ]; then
        ok=no; failures=$((failures + 1))
    fi
    case "$outcome" in old) old_count=$((old_count + 1)) ;; new) new_count=$((new_count + 1)) ;; esac
    [ "$killed" = no ] && finished_count=$((finished_count + 1))
    echo "round $round: kill at ${delay} ms (killed: $killed, staging folders before launch: $left_by_kill, after: $left) -> $outcome; $check; ok=$ok"
done
elapsed=$(( $(date +%s) - started ))
echo "rounds=$rounds old=$old_count new=$new_count finished_before_kill=$finished_count failures=$failures time=${elapsed}s"
[ "$failures" -eq 0 ]
