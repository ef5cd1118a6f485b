#!/usr/bin/env bash
# Fails when a tracked or new C++ file is not formatted as .clang-format says (run `cmake --build build --target
# format` to fix).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')
if [ ${#files[@]} -eq 0 ]; then
    exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
    echo "format: the files above are not formatted; run: cmake --build build --target format" >&2
    exit 1
fi
echo "format: ${#files[@]} files formatted"
