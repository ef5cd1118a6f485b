#!/usr/bin/env bash
# Fails when clang-tidy (the checks in .clang-tidy) reports anything in the program's and the tools' own sources.
# Needs a configured and built tree: compile_commands.json and the moc/autogen headers come from the build.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
if [ ! -f "$BUILD_DIR/compile_commands.json" ]; then
    echo "tidy: $BUILD_DIR/compile_commands.json is missing; configure and build first" >&2
    exit 1
fi
# The paths in compile_commands.json start with the source folder the build was configured from.
root=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$BUILD_DIR/CMakeCache.txt")
root_re=$(printf '%s' "$root" | sed 's/[]\\.^$*+?(){}|[]/\\&/g')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$SECONDS
status=0
# Only headers under src/ are reported: not Qt's, the system's or the generated moc files.
run-clang-tidy -p "$BUILD_DIR" -j "$JOBS" -quiet -header-filter="^$root_re/src/.*\.h$" "^$root_re/(src|tools)/.*\.cpp$" \
    >"$log" 2>&1 || status=$?
count=$(grep -c -E '^clang-tidy(-[0-9]+)? ' "$log" || true)
if [ "$count" -eq 0 ]; then
    status=1
    echo "tidy: no source of $root is in $BUILD_DIR/compile_commands.json" >>"$log"
fi
if [ "$status" -ne 0 ]; then
    # run-clang-tidy prints each command and clang's warning counts; the findings are the rest.
    sed 's/\x1b\[[0-9;]*m//g' "$log" |
        grep -v -E '^(clang-tidy(-[0-9]+)? |[0-9]+ warnings?( and [0-9]+ errors?)? generated\.$)' >&2 || true
    echo "tidy: the findings above fail the check ($count files, $((SECONDS - start)) s)" >&2
    exit 1
fi
echo "tidy: $count files clean ($((SECONDS - start)) s)"
