#!/usr/bin/env bash
# Installs what is missing, builds everything (program, tools, tests, benchmarks) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
# Unformatted files and compiler warnings fail the run.
bash scripts/check_format.sh
# So does an include that goes sideways or up the layers.
bash scripts/check_layers.sh
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUOREL_WARNINGS_AS_ERRORS=ON
cmake --build "$BUILD_DIR" -j "$JOBS"
# clang-tidy findings fail the run too; it reads the build's compile_commands.json and generated headers.
BUILD_DIR="$BUILD_DIR" JOBS="$JOBS" bash scripts/check_tidy.sh
# Widget tests need no display: they run on Qt's offscreen platform.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS"
