#!/usr/bin/env bash
# Builds every fuzz target of fuzz/CMakeLists.txt with clang, AddressSanitizer
# and UndefinedBehaviorSanitizer in build/fuzz, runs the spectral delay's
# frame kernel tests there (the clang build of its vector code), then runs
# each target over its seed corpus (fuzz/corpus/<name>, <name> being the
# target's name without "vokt_" and "_fuzzer") and on for a while, as many
# targets at once as there are cores. A crash, a leak, a timeout or an input
# over the memory limit fails, naming the target and the reproducer.
#
# VOKT_FUZZ_SECONDS sets each target's run (default 60).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
seconds=${VOKT_FUZZ_SECONDS:-60}
build=build/fuzz
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

targets=$(sed -n 's/^add_executable(\(vokt_[A-Za-z0-9_]*_fuzzer\)[ )].*/\1/p' fuzz/CMakeLists.txt)
if [ -z "$targets" ]; then
    echo "fuzz: no targets found in fuzz/CMakeLists.txt" >&2
    exit 1
fi

# The tests are configured for the kernel tests' binary only; the benchmarks
# are left out.
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVOKT_SANITIZE=address -DVOKT_FUZZ=ON -DVOKT_BUILD_BENCH=OFF
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $targets vokt_rarizuz_tests

# The vector kernel of the spectral delay, with every vector width the
# processor has, against its plain reading, to the bit.
"$build/tests/rarizuz/vokt_rarizuz_tests" --gtest_filter='SpectralDelayFrame*:FrameFixture.*'

# Options of a target beyond the common ones.
extra_options() {
    case "$1" in
        osc) echo "-dict=fuzz/osc.dict -max_len=2048" ;;
        control) echo "-dict=fuzz/osc.dict -max_len=4096" ;;
        soundfile) echo "-max_len=65536" ;;
        value_text) echo "-max_len=256" ;;
    esac
}

# Runs one target; its outcome goes to its status file (0 or 1).
run_target() {
    local target=$1
    local name=${target#vokt_}
    name=${name%_fuzzer}
    local seeds=fuzz/corpus/$name
    local work=$build/corpus/$name
    local artifacts=$build/artifacts/$name
    local log=$build/logs/$name.log
    local status=$build/logs/$name.status
    mkdir -p "$build/logs"
    echo 1 >"$status"
    if [ ! -d "$seeds" ]; then
        echo "fuzz: $target FAILED: it has no seed corpus $seeds" >&2
        return
    fi
    rm -rf "$artifacts"
    mkdir -p "$work" "$artifacts"
    # shellcheck disable=SC2046
    if "$build/fuzz/$target" "$work" "$seeds" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 $(extra_options "$name") >"$log" 2>&1; then
        echo "fuzz: $target passed ($(sed -n 's/^stat::number_of_executed_units: *//p' "$log") inputs)"
        echo 0 >"$status"
        return
    fi
    local found
    found=$(find "$artifacts" -type f | head -n 1)
    {
        echo "================================================================"
        echo "fuzz: $target FAILED; the end of $log:"
        tail -n 60 "$log"
        if [ -n "$found" ]; then
            echo "fuzz: $target reproducer: $found"
            echo "fuzz: replay it with: $build/fuzz/$target $found"
        else
            echo "fuzz: $target left no reproducer (see $log)"
        fi
        echo "================================================================"
    } >&2
}

rm -rf "$build/logs"
for target in $targets; do
    # As many targets at once as there are cores.
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
    run_target "$target" &
done
wait

failed=()
for target in $targets; do
    name=${target#vokt_}
    name=${name%_fuzzer}
    if [ "$(cat "$build/logs/$name.status" 2>/dev/null)" != "0" ]; then
        failed+=("$target")
    fi
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: failed: ${failed[*]}" >&2
    exit 1
fi
echo "fuzz: every target passed"
