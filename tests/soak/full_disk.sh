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
. "$(dirname "$0")/common.sh"
[ "$(id -u)" -eq 0 ] || { echo "run as root (for the mount)" >&2; exit 2; }
soak_setup full "${1:-}"
mkdir -p "$XDG_DATA_HOME"
mount -t tmpfs -o size=2m,mode=0700 kestrum-full "$XDG_DATA_HOME"
export QT_QPA_PLATFORM=offscreen SOAK_CALL_TIMEOUT=180
soak_bus "$work"
holder_pid=
cleanup() {
    stop_app
    [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null || true
    soak_stop_bus "$work"
    [ -n "${KEEP:-}" ] && cp -r "$root" "$work/library" 2>/dev/null
    umount "$XDG_DATA_HOME" 2>/dev/null || true
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT

# Checksums of every prompt file and a dump of every row, as one text.
snapshot() {
    "$py" - "$root" <<'PY'
import hashlib, json, os, shutil, sqlite3, sys, tempfile
root = sys.argv[1]

# The background enrichment adds translated titles and summaries to a
# screenshot's annotation while the script runs; that is no damage.
def stable(value):
    if isinstance(value, bytes) and value.startswith(b"{"):
        try:
            doc = json.loads(value)
        except ValueError:
            return value
        source = doc.get("sourceLanguage")
        for key in ("titles", "summaries"):
            if isinstance(doc.get(key), dict):
                doc[key] = {k: v for k, v in doc[key].items() if k == source}
        return json.dumps(doc, sort_keys=True)
    return value

out = []
data = os.path.join(root, "Data")
# Every file below Data/ and Backups/, so a staging folder or a partial
# archive left behind shows too.
for folder in (data, os.path.join(root, "Backups")):
    for top, dirs, files in sorted(os.walk(folder)):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                out.append("%s %s" % (hashlib.sha256(f.read()).hexdigest(), os.path.relpath(path, root)))
        out.extend("dir " + os.path.relpath(os.path.join(top, d), root) for d in dirs)
def dump(path, uri):
    db = sqlite3.connect(path, uri=uri, timeout=30)
    try:
        return [repr(tuple(stable(v) for v in row)) for table in ("prompt_item", "tag_entity", "prompt_version")
                for row in db.execute("SELECT * FROM %s ORDER BY id" % table)]
    finally:
        db.close()
try:
    out += dump("file:%s?mode=ro" % os.path.join(root, "store.sqlite"), True)
except sqlite3.OperationalError:
    # With the application stopped, even a read-only open of a WAL store
    # writes its shared-memory file, which a full disk refuses: read a copy.
    copy = tempfile.mkdtemp()
    for suffix in ("", "-wal"):
        if os.path.exists(os.path.join(root, "store.sqlite" + suffix)):
            shutil.copyfile(os.path.join(root, "store.sqlite" + suffix), os.path.join(copy, "store.sqlite" + suffix))
    out += dump(os.path.join(copy, "store.sqlite"), False)
    shutil.rmtree(copy)
print("\n".join(out))
PY
}

ledger="$work/ledger"
: >"$ledger"
start_app "$work/app.log"
# A screenshot for the annotated save, and a backup to restore later.
png_files "$work/png" 1 64 48
png=$(cat "$work/png/1.png")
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
    text="full disk $n $("$py" -c "import random; random.seed($n); print(' '.join(random.choice(['alpha','river','kernel','meadow','violin']) for _ in range(1000)))")"
    out=$(call SaveText "'$text'" || true)
    if [[ $out == *saved* ]]; then
        saved=$((saved + 1)); echo "text $text" >>"$ledger"
    elif [[ $out == *failed* ]]; then
        failed=$((failed + 1))
        after=$(snapshot)
        if [ "$before" != "$after" ]; then
            damaged=$((damaged + 1)); echo "capture $n changed what was stored before" >&2
            diff <(echo "$before") <(echo "$after") | head -n 10 >&2 || true
        fi
    else
        echo "capture $n: unexpected reply '$out'" >&2; failed=$((failed + 1)); damaged=$((damaged + 1))
    fi
done
report=$("$py" "$top/tests/soak/check_library.py" "$root" "$ledger") || damaged=$((damaged + 1))
# A store in WAL mode cannot even be opened on a full disk once its side
# files are gone (the last connection removes them). Another connection
# holds them, as after a crash, so the steps below reach their own writes.
mkfifo "$work/hold.in"
"$py" -c 'import sqlite3, sys
db = sqlite3.connect(sys.argv[1]); db.execute("SELECT count(*) FROM prompt_item").fetchall()
open(sys.argv[2], "w").close(); sys.stdin.read()' "$root/store.sqlite" "$work/held" <"$work/hold.in" &
holder_pid=$!
exec 6>"$work/hold.in"
for _ in $(seq 1 300); do [ -e "$work/held" ] && break; sleep 0.1; done
[ -e "$work/held" ] || { echo "the store could not be held open" >&2; exit 1; }
stop_app
# A backup of the whole library, made with the reserve freed; then the disk is
# filled to the last block (the store's side files are there already).
rm "$XDG_DATA_HOME/reserve"
[ "$("$driver" backup "$root")" = saved ] || { echo "the backup before the full-disk steps failed" >&2; exit 1; }
archive=$(ls "$root/Backups"/*.kestrumbackup | head -n1)
archive_kb=$(( ($(stat -c %s "$archive") + 1023) / 1024 ))
dd if=/dev/zero of="$XDG_DATA_HOME/filler2" bs=4k status=none 2>/dev/null || true
# The other writers on the full disk, then backup and restore again with room
# for half the archive, so that they run out of space part way. Each must fail
# with its text, say why in its detail, and change nothing.
declare -A expected=([editor]="Could not add text to the screenshot." [annotate]="Failed to save photo"
                     [backup]="Could not create backup" [restore]="Could not restore backup")
others=()
run_step() { # step, free space in kB
    local step=$1 room=$2
    local before after got same args=("$root")
    [ "$step" = restore ] && args+=("$archive")
    before=$(snapshot)
    : >"$work/step.log"
    got=$("$driver" "$step" "${args[@]}" 2>"$work/step.log" || true)
    after=$(snapshot)
    cat "$work/step.log" >>"$work/driver.log"
    same=yes; [ "$before" = "$after" ] || same=no
    local why=other; grep -qiE 'no space|disk full|ENOSPC|write' "$work/step.log" && why=no-space
    others+=("$step with ${room} kB free: \"$got\" unchanged=$same detail=$why ($(head -c 160 "$work/step.log" | tr '\n' ' '))")
    if [ "$got" != "${expected[$step]}" ] || [ "$same" = no ]; then
        damaged=$((damaged + 1)); echo "$step with ${room} kB free: got '$got', stored files unchanged: $same" >&2
        diff <(echo "$before") <(echo "$after") | head -n 10 >&2 || true
    fi
}
free_now() { df -k --output=avail "$XDG_DATA_HOME" | tail -n1 | tr -d ' '; }
for step in editor annotate backup restore; do run_step "$step" "$(free_now)"; done
half=$(( archive_kb / 2 > 4 ? archive_kb / 2 : 4 ))
truncate -s "-$((half * 1024))" "$XDG_DATA_HOME/filler2"
for step in backup restore; do run_step "$step" "$(free_now)"; done
# A restart on the (again) full disk finds the same library.
dd if=/dev/zero of="$XDG_DATA_HOME/filler3" bs=4k status=none 2>/dev/null || true
if start_app "$work/app.log"; then restarted=yes; else restarted="no (see $work/app.log)"; fi
report2=$("$py" "$top/tests/soak/check_library.py" "$root" "$ledger") || damaged=$((damaged + 1))
echo "captures=$n saved=$saved failed_on_full_disk=$failed damaged_by_a_failure=$damaged restart=$restarted archive=${archive_kb}kB"
printf '%s\n' "${others[@]}"
echo "after filling: $report"
echo "after restart: $report2"
[ "$damaged" -eq 0 ] && [ "$saved" -gt 0 ] && [ "$failed" -gt 0 ]
