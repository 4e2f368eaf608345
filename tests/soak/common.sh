# Setup shared by the reliability scripts; sourced, never run.
#
# Every run gets a home of its own (HOME and the XDG folders below its work
# folder) and a session bus of its own that starts nothing: a package's
# installed D-Bus service file would otherwise let the bus start a second
# kestrum, which then answers in place of the one under test.

soak_top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# The system's interpreter: a version manager's shim costs a second a call on
# a loaded machine, which the soak pays for every capture.
if [ -x /usr/bin/python3 ]; then py=/usr/bin/python3; else py=python3; fi

# soak_setup NAME [build folder]: sets top, build, app, driver, work (a new
# folder under /tmp), root (the library folder) and the private home.
soak_setup() {
    top=$soak_top
    build=$(cd "${2:-$top/build/test}" && pwd)
    app="$build/src/app/kestrum"
    driver="$build/tests/soak/driver/soak_driver"
    if [ ! -x "$app" ] || [ ! -x "$driver" ]; then
        echo "build them first: cmake --build $build --target kestrum soak_driver" >&2
        exit 2
    fi
    work=$(mktemp -d "/tmp/kestrum-$1.XXXXXX")
    soak_home "$work"
    root="$XDG_DATA_HOME/Kestrum"
    app_pid=
}

# soak_home FOLDER: HOME and the XDG folders below FOLDER (the data folder is
# left for the caller, which may mount it first). The compiled lexicons come
# from the system's packages alone: every home links one shared folder, built
# once by `soak_driver lexicons` (SOAK_LEXICONS, default BUILD/soak-lexicons).
soak_home() {
    export HOME="$1/home" XDG_DATA_HOME="$1/data" XDG_CONFIG_HOME="$1/config" XDG_CACHE_HOME="$1/cache"
    export XDG_RUNTIME_DIR="$1/runtime"
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME/Kestrum"
    install -d -m 0700 "$XDG_RUNTIME_DIR"
    local lexicons=${SOAK_LEXICONS:-$build/soak-lexicons}
    if [ ! -e "$lexicons/.built" ]; then
        mkdir -p "$lexicons"
        XDG_CACHE_HOME="$lexicons/.home" QT_QPA_PLATFORM=offscreen "$driver" lexicons >&2 || { echo "the lexicons were not built" >&2; exit 2; }
        mv "$lexicons/.home/Kestrum/lexicon/"* "$lexicons/" && rm -rf "$lexicons/.home"
        touch "$lexicons/.built"
    fi
    ln -sfn "$lexicons" "$XDG_CACHE_HOME/Kestrum/lexicon"
}

# soak_bus FOLDER [command prefix]: starts a session bus with no service
# folders (nothing is ever activated) and exports its address. The prefix
# runs it as another user.
soak_bus() {
    local dir=$1
    shift
    cat >"$dir/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$dir</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <!-- A session bus's limits: the campaign sends 33 MB images and 2,000 calls at once. -->
  <limit name="max_incoming_bytes">1000000000</limit>
  <limit name="max_outgoing_bytes">1000000000</limit>
  <limit name="max_message_size">1000000000</limit>
  <limit name="max_replies_per_connection">50000</limit>
  <limit name="max_names_per_connection">50000</limit>
  <limit name="max_match_rules_per_connection">50000</limit>
  <limit name="max_completed_connections">100000</limit>
  <limit name="max_incomplete_connections">10000</limit>
  <limit name="max_connections_per_user">100000</limit>
  <limit name="auth_timeout">240000</limit>
</busconfig>
EOF
    "$@" dbus-daemon --config-file="$dir/bus.conf" --fork --print-address=3 --print-pid=4 3>"$dir/bus" 4>"$dir/bus.pid"
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/bus")
    export DBUS_SESSION_BUS_ADDRESS
}

soak_stop_bus() { # folder
    [ -s "$1/bus.pid" ] && kill "$(cat "$1/bus.pid")" 2>/dev/null || true
}

# call METHOD [ARGUMENT] (GVariant text): the service's answer, e.g. ('saved',).
call() {
    gdbus call --session --timeout "${SOAK_CALL_TIMEOUT:-60}" --dest org.kestrum.Kestrum \
        --object-path /org/kestrum/Kestrum --method "org.kestrum.Kestrum.$1" ${2+"$2"} 2>/dev/null
}

name_has_owner() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.kestrum.Kestrum 2>/dev/null | grep -q true
}

# start_app LOG: starts the application in $work/cores (where its cores
# land) and waits until its main loop answers: an empty text is refused
# there, after the launch steps ran. The previous instance's name must be
# gone from the bus first, or the new one would take itself for a second
# instance.
start_app() {
    local log=$1
    for _ in $(seq 1 300); do name_has_owner || break; sleep 0.1; done
    if name_has_owner; then echo "the bus name is still held by another process" >&2; return 1; fi
    mkdir -p "$work/cores"
    ( cd "$work/cores" && exec "$app" ) >>"$log" 2>&1 &
    app_pid=$!
    for _ in $(seq 1 600); do
        if call SaveText "''" | grep -q noSelection; then return 0; fi
        if ! kill -0 "$app_pid" 2>/dev/null; then
            echo "the application ended at start:" >&2
            tail -n 20 "$log" >&2
            return 1
        fi
        sleep 0.1
    done
    echo "the application did not answer" >&2
    return 1
}

# stop_app [signal]: ends the application started last and reaps it.
stop_app() {
    [ -n "$app_pid" ] || return 0
    kill "-${1:-TERM}" "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
}

# PNGs of the given size whose pixels depend on their number, as GVariant
# bytes, one file per number in FOLDER (1.png ... COUNT.png): made in one go.
png_files() { # folder count [width height]
    mkdir -p "$1"
    "$py" - "$@" <<'PY'
import os, struct, sys, zlib
folder, count = sys.argv[1], int(sys.argv[2])
w, h = (int(a) for a in (sys.argv[3:5] if len(sys.argv) > 4 else (24, 16)))
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
for n in range(1, count + 1):
    raw = b"".join(b"\x00" + b"".join(bytes(((n * 37 + x * 11 + y) % 256, (n * 91 + y * 5) % 256, (x * 7 + n) % 256)) for x in range(w)) for y in range(h))
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
    with open(os.path.join(folder, "%d.png" % n), "w") as f:
        f.write("@ay [" + ", ".join("0x%02x" % b for b in data) + "]")
PY
}
