#!/usr/bin/env bash
# Remakes docs/thrumwell-window.png, the README's picture of the window, from the window test's
# own screenshot (Screenshots.WindowForTheReadme), so the picture shows the window as it is
# built now. Run it after a change to the window and commit the new picture.
#
#   bash scripts/update-readme-picture.sh        # uses ./build (THRUMWELL_BUILD_DIR for another)
set -euo pipefail
cd "$(dirname "$0")/.."

build="${THRUMWELL_BUILD_DIR:-build}"
if [ ! -f "$build/CTestTestfile.cmake" ]; then
    echo "No test build in $build: run THRUMWELL_BUILD_DIR=$build bash scripts/build.sh -DTHRUMWELL_BUILD_TESTS=ON first" >&2
    exit 1
fi

picture="$build/screenshots/readme-window.png"
rm -f "$picture"
ctest --test-dir "$build" --output-on-failure -R '^Screenshots\.WindowForTheReadme$'

if [ ! -s "$picture" ]; then
    echo "The screenshot test wrote no $picture" >&2
    exit 1
fi

cp "$picture" docs/thrumwell-window.png
echo "docs/thrumwell-window.png remade from $picture"
