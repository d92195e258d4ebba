#!/usr/bin/env bash
# Configures and builds the project (Release) into ./build, or into $THRUMWELL_BUILD_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${THRUMWELL_BUILD_DIR:-build}"
jobs="${THRUMWELL_JOBS:-$(nproc)}"

# Paths under the checkout are hashed relative to it, so several checkouts share one compiler cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" > "$build_dir.configure.log" 2>&1 \
    || { cat "$build_dir.configure.log"; exit 1; }
cmake --build "$build_dir" --parallel "$jobs"
