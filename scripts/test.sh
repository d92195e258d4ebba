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

# One closing line for the whole run: every ctest test plus the three fuzzers (a failure of
# either has already stopped the script with a non-zero exit).
total=$(sed -n 's/.*tests failed out of \([0-9][0-9]*\).*/\1/p' build/ctest.log | tail -n 1)
echo
echo "total: $(( ${total:-0} + 3 )) passed, 0 failed"
