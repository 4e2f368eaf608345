#!/usr/bin/env bash
# The real application on a generated library, measured from outside as a
# user meets it: resident memory at idle, the time of a D-Bus SaveText call
# until its answer (the text file is on disk and its row committed by then),
# and resident memory after the captures and a minute later.
#
# Usage: bench/capture_scale.sh [build folder] [prompt counts...]
#   (default build/test, counts 0 100000). Needs an X server in DISPLAY with
#   a tray (Xvfb, openbox and trayer will do), dbus-daemon and gdbus; builds
#   nothing: cmake --build BUILD --target kestrum soak_driver bench_seed_library
#   SEEDS=folder keeps each seeded library there (SEEDS/N/data) and copies it
#   in on later runs: seeding 100,000 prompts takes minutes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../tests/soak/common.sh
. "$here/../tests/soak/common.sh"

build_arg=${1:-$here/../build/test}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(0 100000)
captures=${CAPTURES:-100}
idle_wait=${IDLE_WAIT:-60}

rss() { awk '/^VmRSS:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }

cleanup() {
    stop_app || true
    [ -n "${work:-}" ] && soak_stop_bus "$work"
    [ -n "${work:-}" ] && [ -z "${KEEP:-}" ] && rm -rf "$work"
    return 0
}
trap cleanup EXIT

printf '%-8s %-10s %-10s %-10s %-10s %-10s %-10s\n' prompts idle_MiB median_ms p90_ms max_ms after_MiB later_MiB
for n in "${counts[@]}"; do
    soak_setup "capture-$n" "$build_arg"
    seeder="$build/bench/bench_seed_library"
    if [ -n "${SEEDS:-}" ] && [ -d "$SEEDS/$n/data" ]; then
        cp -a "$SEEDS/$n/data/." "$XDG_DATA_HOME/"
    else
        mkdir -p "$XDG_DATA_HOME"
        QT_QPA_PLATFORM=offscreen "$seeder" "$n" >"$work/seed.log"
        if [ -n "${SEEDS:-}" ]; then
            mkdir -p "$SEEDS/$n" && cp -a "$XDG_DATA_HOME" "$SEEDS/$n/data"
        fi
    fi
    soak_bus "$work"
    start_app "$work/app.log"
    # Idle: launch work done, nothing asked of it for a while.
    sleep "$idle_wait"
    idle=$(rss "$app_pid")
    times=()
    for i in $(seq 1 "$captures"); do
        text="Plan number $i for a weekend trip: budget, train tickets and a garden visit ($n, $RANDOM)"
        t0=$(date +%s%N)
        out=$(call SaveText "'$text'")
        t1=$(date +%s%N)
        [[ $out == *saved* ]] || { echo "capture $i answered: $out" >&2; exit 1; }
        times+=($(((t1 - t0) / 1000)))
    done
    after=$(rss "$app_pid")
    sleep "$idle_wait"
    later=$(rss "$app_pid")
    sorted=($(printf '%s\n' "${times[@]}" | sort -n))
    # The first capture after a launch also waits for the library read; it is
    # in the list like any other.
    median=${sorted[$((captures / 2))]}
    p90=${sorted[$((captures * 9 / 10))]}
    max=${sorted[$((captures - 1))]}
    stored=$(find "$root/Data" -name '*.txt' | wc -l)
    printf '%-8s %-10s %-10.1f %-10.1f %-10.1f %-10s %-10s (text files now %s, load %s)\n' "$n" "$idle" \
        "$(echo "$median / 1000" | bc -l)" "$(echo "$p90 / 1000" | bc -l)" "$(echo "$max / 1000" | bc -l)" \
        "$after" "$later" "$stored" "$(cut -d' ' -f1-3 /proc/loadavg)"
    cleanup
    work=
done
