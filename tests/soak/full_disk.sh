#!/usr/bin/env bash
# Full disk: the library lives on a small tmpfs that captures fill up. Every
# capture that does not fit must answer "failed"; then an editor save, an
# annotated image save, a backup and a restore are tried on the full disk
# (through the soak_driver) and must each fail with the window's failure
# text. Each failure must leave every file (data and backups) and every row
# stored before exactly as it was. Needs root (for the mount), dbus-daemon,
# gdbus, python3 and the soak_driver target. Not part of the test run.
# Usage: tests/soak/full_disk.sh [build folder]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build/test}" && pwd)
app="$build/src/app/kestrum"
driver="$build/tests/soak/driver/soak_driver"
[ -x "$app" ] && [ -x "$driver" ] || { echo "build kestrum and soak_driver in $build first" >&2; exit 2; }

work=$(mktemp -d /tmp/kestrum-full.XXXXXX)
mkdir -p "$work/data"
mount -t tmpfs -o size=2m,mode=0700 kestrum-full "$work/data"
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export QT_QPA_PLATFORM=offscreen
root="$XDG_DATA_HOME/Kestrum"
dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
app_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
    kill "$(cat "$work/bus.pid")" 2>/dev/null || true
    [ -n "${KEEP:-}" ] && cp -r "$work/data/Kestrum" "$work/library" 2>/dev/null
    umount "$work/data" 2>/dev/null || true
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

call() {
    gdbus call --session --timeout 180 --dest org.kestrum.Kestrum --object-path /org/kestrum/Kestrum \
        --method "org.kestrum.Kestrum.$1" "$2" 2>/dev/null
}
start_app() {
    "$app" >>"$work/app.log" 2>&1 &
    app_pid=$!
    for _ in $(seq 1 600); do
        if call SaveText "''" | grep -q noSelection; then return 0; fi
        kill -0 "$app_pid" 2>/dev/null || { tail -n 20 "$work/app.log" >&2; return 1; }
        sleep 0.1
    done
    return 1
}
# Checksums of every prompt file and a dump of every row, as one text.
snapshot() {
    python3 - "$root" <<'PY'
import hashlib, os, sqlite3, sys
root = sys.argv[1]
out = []
data = os.path.join(root, "Data")
for folder in (data, os.path.join(root, "Backups")):
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        with open(os.path.join(folder, name), "rb") as f:
            out.append("%s %s" % (hashlib.sha256(f.read()).hexdigest(), name))
db = sqlite3.connect("file:%s?mode=ro" % os.path.join(root, "store.sqlite"), uri=True, timeout=30)
for table in ("prompt_item", "tag_entity", "prompt_version"):
    for row in db.execute("SELECT * FROM %s ORDER BY id" % table):
        out.append(repr(row))
print("\n".join(out))
PY
}

ledger="$work/ledger"
: >"$ledger"
start_app
# A screenshot for the annotated save, and a backup to restore later.
png=$(python3 - <<'PY'
import struct, zlib
w, h = 64, 48
raw = b"".join(b"\x00" + b"".join(bytes((x * 4 % 256, y * 5 % 256, 90)) for x in range(w)) for y in range(h))
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
print("@ay [" + ", ".join("0x%02x" % b for b in data) + "]")
PY
)
[[ $(call SaveImage "$png") == *saved* ]] && echo "image" >>"$ledger" || { echo "the screenshot was not saved" >&2; exit 1; }
[[ $(call SaveText "'a first prompt that the editor will try to change'") == *saved* ]] \
    && echo "text a first prompt that the editor will try to change" >>"$ledger"
# Leave about 160 kB free, so a few captures fit and the next ones do not.
free_kb=$(df -k --output=avail "$XDG_DATA_HOME" | tail -n1)
# A reserve, freed later for the backup that the restore will read.
dd if=/dev/zero of="$XDG_DATA_HOME/reserve" bs=1k count=400 status=none
dd if=/dev/zero of="$XDG_DATA_HOME/filler" bs=1k count=$((free_kb > 560 ? free_kb - 560 : 0)) status=none || true
saved=0 failed=0 damaged=0 n=0
while [ "$failed" -lt 12 ] && [ "$n" -lt 400 ]; do
    n=$((n + 1))
    before=$(snapshot)
    # About 6,000 characters, different for every capture.
    text="full disk $n $(python3 -c "import random; random.seed($n); print(' '.join(random.choice(['alpha','river','kernel','meadow','violin']) for _ in range(1000)))")"
    out=$(call SaveText "'$text'" || true)
    if [[ $out == *saved* ]]; then
        saved=$((saved + 1)); echo "text $text" >>"$ledger"
    elif [[ $out == *failed* ]]; then
        failed=$((failed + 1))
        after=$(snapshot)
        if [ "$before" != "$after" ]; then
            damaged=$((damaged + 1)); echo "capture $n changed what was stored before" >&2
            diff <(echo "$before") <(echo "$after") | head -n 10 >&2
        fi
    else
        echo "capture $n: unexpected reply '$out'" >&2; failed=$((failed + 1)); damaged=$((damaged + 1))
    fi
done
report=$(python3 "$top/tests/soak/check_library.py" "$root" "$ledger") || damaged=$((damaged + 1))
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true; app_pid=
# A backup of the whole library, made with the reserve freed; then the disk is
# filled again up to 8 kB (the store's side files are there already).
rm "$XDG_DATA_HOME/reserve"
[ "$("$driver" backup "$root")" = saved ] || { echo "the backup before the full-disk steps failed" >&2; exit 1; }
archive=$(ls "$root/Backups"/*.kestrumbackup | head -n1)
free_kb=$(df -k --output=avail "$XDG_DATA_HOME" | tail -n1)
dd if=/dev/zero of="$XDG_DATA_HOME/filler2" bs=1k count=$((free_kb > 8 ? free_kb - 8 : 0)) status=none || true
# The other writers, on the same full disk: each must fail with its text and
# change nothing.
declare -A expected=([editor]="Could not add text to the screenshot." [annotate]="Failed to save photo"
                     [backup]="Could not create backup" [restore]="Could not restore backup")
others=()
for step in editor annotate backup restore; do
    before=$(snapshot)
    args=("$root"); [ "$step" = restore ] && args+=("$archive")
    got=$("$driver" "$step" "${args[@]}" 2>>"$work/driver.log" || true)
    after=$(snapshot)
    same=yes; [ "$before" = "$after" ] || same=no
    others+=("$step: \"$got\" unchanged=$same")
    if [ "$got" != "${expected[$step]}" ] || [ "$same" = no ]; then
        damaged=$((damaged + 1)); echo "$step on the full disk: got '$got', stored files unchanged: $same" >&2
        diff <(echo "$before") <(echo "$after") | head -n 10 >&2 || true
    fi
done
# A restart on the full disk finds the same library.
if start_app; then restarted=yes; else restarted="no (see $work/app.log)"; fi
report2=$(python3 "$top/tests/soak/check_library.py" "$root" "$ledger") || damaged=$((damaged + 1))
echo "captures=$n saved=$saved failed_on_full_disk=$failed damaged_by_a_failure=$damaged restart=$restarted"
printf '%s\n' "${others[@]}"
echo "after filling: $report"
echo "after restart: $report2"
[ "$damaged" -eq 0 ] && [ "$saved" -gt 0 ] && [ "$failed" -gt 0 ]
