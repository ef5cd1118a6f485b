#!/usr/bin/env bash
# Screenshots of every page (or the pages named) in both themes, under Xvfb with openbox, over a fresh data
# folder: scripts/screenshots.sh <out folder> [page name…]. Needs a build in $BUILD_DIR (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
OUT=${1:?usage: scripts/screenshots.sh <out folder> [page name...]}
shift
DISPLAY_NUMBER=${DISPLAY_NUMBER:-$((90 + RANDOM % 100))}
DATA=${QUOREL_LIBRARY_DATA_DIR:-$(mktemp -d)}
Xvfb ":$DISPLAY_NUMBER" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true' EXIT
sleep 1
DISPLAY=":$DISPLAY_NUMBER" openbox >/dev/null 2>&1 &
sleep 1
DISPLAY=":$DISPLAY_NUMBER" QT_QPA_PLATFORM=xcb QUOREL_LIBRARY_DATA_DIR="$DATA" "$BUILD_DIR/tools/page_screenshots" "$OUT" "$@"
