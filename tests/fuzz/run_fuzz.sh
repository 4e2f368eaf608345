#!/usr/bin/env bash
# Builds each fuzz target with clang, libFuzzer, ASan and UBSan, and runs it for
# a fixed number of executions from its seed corpus. Not part of the test run.
# Usage: tests/fuzz/run_fuzz.sh [executions per target] [target...]
#        (default 200000 executions; every target). Findings go to
#        build/fuzz/<target>/crash-*; the script exits 1 when there are any.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-200000}
shift || true
out="$top/build/fuzz"
mkdir -p "$out"

if ! command -v clang++ >/dev/null || ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
    apt-get update -qq && apt-get install -y -qq --no-install-recommends clang libclang-rt-dev >/dev/null
fi

declare -A sources=(
    [markdown]="core/markdown/InlineMarkScanner.cpp core/markdown/MarkdownInlineRenderer.cpp core/markdown/MarkdownLine.cpp core/markdown/MarkdownStyle.cpp core/markdown/MarkdownText.cpp core/markdown/MarkdownWriter.cpp core/markdown/TextStyle.cpp"
    [annotation_json]="core/capture/ScreenshotAnnotation.cpp core/capture/JsonFields.cpp core/capture/ScreenshotSceneInfo.cpp core/capture/ScreenshotSceneKind.cpp core/settings/AppLanguage.cpp core/settings/UserDefaults.cpp"
    [hotkey]="core/hotkeys/HotkeySpec.cpp core/hotkeys/HotkeyKeyTable.cpp core/hotkeys/HotkeyAction.cpp"
    [title]="core/language/NLPService.cpp core/language/BoundedRegex.cpp core/language/Graphemes.cpp"
    [scene]="core/capture/ScreenshotContentAnalyzer.cpp core/capture/TextSceneDetectors.cpp core/capture/MediaSceneDetector.cpp core/capture/CommentThreadDetector.cpp core/capture/SceneText.cpp core/capture/ScreenTextPattern.cpp core/capture/ScreenshotSceneKind.cpp core/language/BoundedRegex.cpp core/language/Graphemes.cpp"
    [image]="core/shell/ServiceRequest.cpp"
    [markdown_editor]="core/markdown/InlineMarkScanner.cpp core/markdown/MarkdownInlineRenderer.cpp core/markdown/MarkdownLine.cpp core/markdown/MarkdownStyle.cpp core/markdown/MarkdownText.cpp core/markdown/MarkdownWriter.cpp core/markdown/TextStyle.cpp core/markdown/MarkdownConversion.cpp core/editor/MarkdownFormatting.cpp"
    [backup]="core/backup/BackupDocumentCodec.cpp core/backup/BackupDocumentReader.cpp core/backup/JsonPullReader.cpp platform/ZipEngine.cpp platform/archive/LibzipEngine.cpp"
    [svg_path]="core/glyphs/SvgPathParser.cpp"
)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(markdown markdown_editor annotation_json backup hotkey title scene image svg_path)

flags=(-std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -fno-omit-frame-pointer -I"$top/src" -I"$top/tests/fuzz")
read -r -a qt <<<"$(pkg-config --cflags --libs Qt6Core Qt6Gui icu-uc icu-i18n libzip)"

status=0
summary=()
for t in "${targets[@]}"; do
    dir="$out/$t"
    mkdir -p "$dir/corpus"
    cp -n "$top/tests/fuzz/corpus/$t"/* "$dir/corpus/" 2>/dev/null || true
    srcs=()
    for s in ${sources[$t]}; do
        srcs+=("$top/src/$s")
        # A QObject class needs its meta-object code.
        header="$top/src/${s%.cpp}.h"
        if grep -q Q_OBJECT "$header" 2>/dev/null; then
            /usr/lib/qt6/libexec/moc "$header" -o "$dir/moc_$(basename "${s%.cpp}").cpp"
            srcs+=("$dir/moc_$(basename "${s%.cpp}").cpp")
        fi
    done
    if [ ! -x "$dir/fuzzer" ] || [ -n "$(find "$top/src" "$top/tests/fuzz" -newer "$dir/fuzzer" -name '*.[ch]*' | head -n1)" ]; then
        echo "building $t" >&2
        if ! clang++ "${flags[@]}" "$top/tests/fuzz/${t}_fuzz.cpp" "${srcs[@]}" "${qt[@]}" -o "$dir/fuzzer"; then
            summary+=("$t: does not build"); status=1; continue
        fi
    fi
    rm -f "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-*
    log="$dir/run.log"
    ( cd "$dir" && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ./fuzzer -runs="$runs" -max_len=65536 -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
                 corpus >"$log" 2>&1 ) || true
    execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    found=$(find "$dir" -maxdepth 1 \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    summary+=("$t executions=$execs findings=$found")
    [ "$found" -eq 0 ] || { status=1; grep -m5 -E 'ERROR|runtime error|SUMMARY' "$log" >&2 || true; }
done
printf '%s\n' "${summary[@]}"
exit $status
