#!/usr/bin/env bash
# Builds the Debian package, installs it with apt on this machine, and checks
# the installed application as a desktop starts it: a SaveText on the session
# bus while Kestrum is not running starts the installed program (D-Bus
# activation), which stores the text; its windows carry the desktop entry's
# WM class; a screenshot's analysis loads the installed vision module.
# The package is removed again at the end. Needs root (apt); not part of the
# test run, since it changes the system.
# Usage: tests/package/install_deb.sh [built build folder, e.g. build/test]
#        (default: build/package, configured here as a release build for /usr and built)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(realpath "${1:-$top/build/package}")
[ "$(id -u)" -eq 0 ] || { echo "install_deb.sh: run as root (apt-get install)" >&2; exit 2; }
if dpkg-query -W -f='${db:Status-Status}' kestrum 2>/dev/null | grep -qx installed; then
    echo "install_deb.sh: a kestrum package is installed already; remove it first" >&2
    exit 2
fi

if [ $# -eq 0 ]; then
    export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}" CCACHE_BASEDIR="$top" CCACHE_NOHASHDIR=1
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
        -DKESTRUM_BUILD_TESTS=OFF -DKESTRUM_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-2}" >&2
fi

work=$(mktemp -d /tmp/kestrum-deb.XXXXXX)
chmod 755 "$work"
xvfb_pid= bus_pid= pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    # The installed service file would start kestrum for anyone's session bus.
    if dpkg-query -W kestrum >/dev/null 2>&1; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq kestrum >/dev/null 2>&1 || true
    fi
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/bus.log" ] && tail -n 30 "$work/bus.log" >&2; exit 1; }

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/kestrum_*.deb)
echo "package: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB)"
(cd "$work/deb" && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$(basename "$deb")" >/dev/null)
dpkg-query -W -f='${db:Status-Status}' kestrum | grep -qx installed || fail "the package did not install"
for f in /usr/bin/kestrum /usr/share/applications/org.kestrum.Kestrum.desktop \
         /usr/share/dbus-1/services/org.kestrum.Kestrum.service /usr/share/metainfo/org.kestrum.Kestrum.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/org.kestrum.Kestrum.svg; do
    [ -f "$f" ] || fail "$f is missing"
done
module=$(dpkg -L kestrum | grep '/kestrum/libkestrum-vision\.so$') || fail "no vision module in the package"
desktop-file-validate /usr/share/applications/org.kestrum.Kestrum.desktop || fail "desktop entry"

# A display and a session bus of our own; the bus starts kestrum with its
# environment, so the library goes to a fresh home.
display=""
for n in $(seq 150 199); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || fail "no free X display"
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
unset QT_QPA_PLATFORM SESSION_MANAGER
mkdir -p "$HOME" && install -d -m 700 "$XDG_RUNTIME_DIR"
dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$work/bus.address" >"$work/bus.log" 2>&1 &
bus_pid=$!
for _ in $(seq 1 100); do [ -s "$work/bus.address" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")

bus() { gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
            --method "org.freedesktop.DBus.$1" "$2"; }
call() { gdbus call --session --timeout 900 --dest org.kestrum.Kestrum --object-path /org/kestrum/Kestrum \
            --method "org.kestrum.Kestrum.$1" ${2+"$2"}; }

[ "$(bus NameHasOwner org.kestrum.Kestrum)" = "(false,)" ] || fail "kestrum already runs on the new bus"
pgrep -x kestrum >/dev/null && echo "note: another kestrum runs on this machine (not on our bus)"
# The first capture of a new home waits for the language data to be built.
text="Installed package check $(date +%s%N)"
out=$(call SaveText "'$text'") || fail "SaveText was not answered"
[ "$out" = "('saved',)" ] || fail "SaveText answered $out"
pid=$(bus GetConnectionUnixProcessID org.kestrum.Kestrum | sed -n 's/.*uint32 \([0-9]*\).*/\1/p')
[ "$(readlink "/proc/$pid/exe")" = /usr/bin/kestrum ] || fail "the bus started $(readlink "/proc/$pid/exe")"
echo "SaveText started /usr/bin/kestrum (pid $pid) and was answered $out"

python3 - "$XDG_DATA_HOME/Kestrum/store.sqlite" "$text" <<'PY' || fail "the text is not in the library"
import sqlite3, sys
db = sqlite3.connect("file:%s?mode=ro" % sys.argv[1], uri=True, timeout=30)
paths = [r[0] for r in db.execute("SELECT text_file_path FROM prompt_item WHERE text_file_path IS NOT NULL")]
texts = [open(p, encoding="utf-8").read() for p in paths]
sys.exit(0 if sys.argv[2] in texts else 1)
PY
echo "the library holds the text"

# The library window's WM class is what the desktop entry's StartupWMClass says.
wm_class=$(sed -n 's/^StartupWMClass=//p' /usr/share/applications/org.kestrum.Kestrum.desktop)
call ShowLibrary >/dev/null || fail "ShowLibrary was not answered"
window=""
for _ in $(seq 1 300); do
    window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || fail "no library window"
class=$(xprop -id "$window" WM_CLASS)
[[ $class == *"\"$wm_class\""* ]] || fail "window class $class, desktop entry $wm_class"
echo "library window $window: $class"

# A screenshot's analysis reads text in it: the installed vision module loads.
png=$(python3 - <<'PY'
import struct, zlib
w, h = 64, 48
raw = b"".join(b"\x00" + b"".join(bytes(((x * 4) % 256, (y * 5) % 256, 128)) for x in range(w)) for y in range(h))
def chunk(t, d): return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")
print("@ay [" + ", ".join("0x%02x" % b for b in data) + "]")
PY
)
out=$(call SaveImage "$png") || fail "SaveImage was not answered"
[ "$out" = "('saved',)" ] || fail "SaveImage answered $out"
for _ in $(seq 1 600); do grep -q "$module" "/proc/$pid/maps" && break; sleep 0.1; done
grep -q "$module" "/proc/$pid/maps" || fail "the vision module $module was not loaded"
grep -q "no text recognition" "$work/bus.log" && fail "the vision module did not load"
echo "the screenshot's analysis loaded $module"
echo "PASS"
