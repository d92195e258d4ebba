#!/usr/bin/env bash
# Builds the ThreadSanitizer stress program (clang, -fsanitize=thread on the plug-in's library,
# JUCE included) in its own build tree and runs it for a few seconds: the audio thread plays
# dense MIDI while the message thread works through presets, states, the note map, learn,
# offline renders and parameters. Fails on any data race ThreadSanitizer reports.
#
#   scripts/run-thread-stress.sh [build-dir]      (default: build-tsan under the repository)
#   THRUMWELL_STRESS_SECONDS=4                    how long the threads run
#   THRUMWELL_JOBS=8                              build parallelism
set -euo pipefail
build_dir="$(realpath -m "${1:-$(dirname "$0")/../build-tsan}")"
cd "$(dirname "$0")/.."

seconds="${THRUMWELL_STRESS_SECONDS:-4}"
jobs="${THRUMWELL_JOBS:-8}"
opt_flags="-O1 -gline-tables-only -DNDEBUG"

mkdir -p "$build_dir"
cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt_flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt_flags" \
    -DTHRUMWELL_BUILD_TESTS=OFF -DTHRUMWELL_BUILD_THREAD_STRESS=ON > "$build_dir/configure.log" 2>&1 \
    || { cat "$build_dir/configure.log"; exit 1; }
cmake --build "$build_dir" --target thrumwell_thread_stress --parallel "$jobs"

log="$build_dir/thread-stress.log"
echo "== thread stress: ${seconds} s"
set +e
TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:history_size=4" \
    "$build_dir/thrumwell_thread_stress" "$seconds" > "$log" 2>&1
rc=$?
set -e

if [ $rc -ne 0 ] || grep -q 'WARNING: ThreadSanitizer' "$log"; then
    echo "!! thread stress failed (exit $rc)"
    tail -n 80 "$log"
    exit 1
fi

tail -n 1 "$log"
