#!/usr/bin/env bash
# Runs the scale harness against a build (it builds nothing).
# Usage: bench/scale/run.sh [build folder (default build/test)] [bench_scale options]
#   e.g. bench/scale/run.sh build/test --counts 0,10000 --after-captures-wait 10
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$top/build/test}" && pwd)
shift || true
harness="$build/bench/scale/bench_scale"
app="$build/src/app/kestrum"
if [ ! -x "$harness" ] || [ ! -x "$app" ]; then
    echo "build them first: cmake --build $build --target kestrum bench_scale" >&2
    exit 2
fi
for tool in Xvfb openbox trayer dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "missing: $tool (scripts/install-deps)" >&2; exit 2; }
done
[ -x /usr/libexec/at-spi-bus-launcher ] || { echo "missing: at-spi-bus-launcher (at-spi2-core)" >&2; exit 2; }
# The compiled lexicons depend only on the installed packages: built once per build folder.
exec "$harness" --app "$app" --lexicons "$build/scale-lexicons" "$@"
