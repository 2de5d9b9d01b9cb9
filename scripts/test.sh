#!/usr/bin/env bash
# Builds and runs every test: sanitizer builds (address and undefined behaviour; thread for the
# concurrency tests), a bounded fuzz run, then the Release build with the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

# Sanitizer builds take up to 2.5 GB per compiler process.
cores=$(nproc)
jobs="${QUARVEL_JOBS:-$(( cores < 6 ? cores : 6 ))}"
ctest_run() { scripts/with-display.sh ctest --test-dir "$1" -j"$jobs" --timeout 600 --output-on-failure "${@:2}"; }

echo "== Address and undefined-behaviour sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DQUARVEL_SANITIZE=address,undefined
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest_run build-asan

echo "== Thread sanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DQUARVEL_SANITIZE=thread
cmake --build build-tsan --target QuarvelConcurrencyTests -j"$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ctest_run build-tsan -L concurrency

echo "== Fuzzing host states and preset files"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARVEL_FUZZ=ON
cmake --build build-fuzz --target QuarvelStateFuzzer QuarvelPresetFileFuzzer -j"$jobs"
fuzz() {
    local corpus
    corpus=$(mktemp -d)
    "build-fuzz/tests/fuzz/$1" -max_total_time="$2" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
        -artifact_prefix=build-fuzz/ "$corpus" "$3"
    rm -rf "$corpus"
}
fuzz QuarvelStateFuzzer 60 tests/fuzz/seeds
fuzz QuarvelPresetFileFuzzer 30 tests/fuzz/preset-seeds

echo "== Release"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUARVEL_BENCH=ON
cmake --build build -j"$jobs"
ctest_run build
