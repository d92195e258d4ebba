#!/usr/bin/env bash
# Sets up the machine, builds everything (plug-in, tests, benchmarks, tools) and runs the whole
# test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
THRUMWELL_BUILD_DIR=build bash scripts/build.sh -DTHRUMWELL_BUILD_TESTS=ON

jobs="${THRUMWELL_JOBS:-$(nproc)}"
ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600

if [ -f scripts/run-fuzzers.sh ]; then
    bash scripts/run-fuzzers.sh
fi
