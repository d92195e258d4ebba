#!/usr/bin/env bash
# Builds the libFuzzer targets and the non-GUI test programs (clang, ASan + UBSan on everything)
# in their own build tree, runs the test programs, then runs each fuzzer for a bounded time over
# its committed seed corpus. Fails on any crash, leak, sanitizer report, failed test or broken
# invariant.
#
#   scripts/run-fuzzers.sh [build-dir]      (default: build-fuzz under the repository)
#   THRUMWELL_FUZZ_SECONDS=30               seconds per fuzzer
#   THRUMWELL_JOBS=8                        build parallelism
set -euo pipefail
build_dir="$(realpath -m "${1:-$(dirname "$0")/../build-fuzz}")"
cd "$(dirname "$0")/.."
repo="$(pwd)"

seconds="${THRUMWELL_FUZZ_SECONDS:-30}"
jobs="${THRUMWELL_JOBS:-8}"
opt_flags="-O1 -g -DNDEBUG"

mkdir -p "$build_dir"
cmake -S . -B "$build_dir" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt_flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt_flags" \
    -DTHRUMWELL_BUILD_TESTS=OFF -DTHRUMWELL_BUILD_FUZZERS=ON > "$build_dir/configure.log" 2>&1 \
    || { cat "$build_dir/configure.log"; exit 1; }
cmake --build "$build_dir" --target thrumwell_fuzzers thrumwell_sanitizer_tests --parallel "$jobs"

# A private home for everything the fuzzers and JUCE touch; tmpfs when there is one, since the
# fuzzers write a file per input.
tmp_base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp_base=/dev/shm
work="$(mktemp -d "$tmp_base/thrumwell-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_DOCUMENTS_DIR="$HOME/Documents" XDG_RUNTIME_DIR="$work/runtime"
export TMPDIR="$work/tmp"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR"
chmod 700 "$XDG_RUNTIME_DIR"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== sanitizer test suite"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 900 | tee "$build_dir/ctest.log" \
    | grep -E '(tests passed|tests failed|\*\*\*|Failed|Error)' || true
grep -q '100% tests passed' "$build_dir/ctest.log" || { tail -n 80 "$build_dir/ctest.log"; exit 1; }

status=0
summary=()

for fuzzer in state preset default_notes vst3_state lv2_state process_block settings midi_file; do
    binary="$build_dir/thrumwell_${fuzzer}_fuzzer"
    seeds="$repo/fuzz/corpus/${fuzzer//_/-}"
    corpus="$work/corpus-$fuzzer"
    log="$work/$fuzzer.log"
    mkdir -p "$corpus"

    echo "== $fuzzer: ${seconds} s"
    set +e
    (cd "$work" && "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$work/$fuzzer-" "$corpus" "$seeds") > "$log" 2>&1
    rc=$?
    set -e

    execs="$(grep -m1 '^stat::number_of_executed_units' "$log" | awk '{print $2}' || true)"
    execs="${execs:-0}"

    if [ $rc -ne 0 ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|consistency violated' "$log"; then
        status=1
        echo "!! $fuzzer failed (exit $rc)"
        tail -n 60 "$log"
        for artefact in "$work/$fuzzer-"*; do
            [ -e "$artefact" ] || continue
            mkdir -p "$build_dir/artefacts"
            cp "$artefact" "$build_dir/artefacts/"
            echo "   input kept: $build_dir/artefacts/$(basename "$artefact")"
        done
        summary+=("$fuzzer: FAILED after $execs executions")
    else
        summary+=("$fuzzer: $execs executions, clean")
    fi
done

echo
echo "Fuzzing summary (${seconds} s each):"
printf '  %s\n' "${summary[@]}"
exit $status
