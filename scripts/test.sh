#!/usr/bin/env bash
# Sets up the machine, builds everything (plug-in, tests, benchmarks, tools) and runs the whole
# test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/check-format.sh
THRUMWELL_BUILD_DIR=build bash scripts/build.sh -DTHRUMWELL_BUILD_TESTS=ON

jobs="${THRUMWELL_JOBS:-$(nproc)}"
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600 | tee build/ctest.log

bash scripts/run-fuzzers.sh
bash scripts/run-thread-stress.sh

# One closing line for the whole run: every ctest test, the same tests again under the
# sanitizers, the five fuzzers and the thread stress (a failure of any has already stopped the
# script with a non-zero exit).
count() { sed -n 's/.*tests failed out of \([0-9][0-9]*\).*/\1/p' "$1" | tail -n 1; }
total=$(count build/ctest.log)
sanitized=$(count build-fuzz/ctest.log)
echo
echo "total: $(( ${total:-0} + ${sanitized:-0} + 5 + 1 )) passed, 0 failed"
