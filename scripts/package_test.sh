#!/usr/bin/env bash
# Builds the Debian package from a finished build, unpacks it into a temporary folder (dpkg -x, no install) and
# starts the unpacked program offscreen over a fresh data folder until its window is shown, to prove that the
# package carries what the program needs and that the program finds its resources where the package puts them.
#
#   bash scripts/package_test.sh [build folder]      (the default is ./build; ctest runs it as package_install_test)
set -euo pipefail
BUILD_DIR=$(cd "${1:-build}" && pwd)
WORK=$(mktemp -d)
program_pid=""
cleanup() {
    if [ -n "$program_pid" ]; then
        kill "$program_pid" 2>/dev/null || true
        wait "$program_pid" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "package test: $*" >&2
    exit 1
}

(cd "$BUILD_DIR" && cpack -G DEB -B "$WORK/package" >"$WORK/cpack.log" 2>&1) || {
    cat "$WORK/cpack.log" >&2
    fail "cpack failed"
}
deb=$(ls "$WORK"/package/quorel-library_*.deb)
echo "package test: built $(basename "$deb") ($(du -h "$deb" | cut -f1))"

# The runtime dependencies come from the program's shared libraries.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6svg6 libsqlite3-0 libtesseract5 libzip4; do
    [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package: $depends"
done

root="$WORK/root"
dpkg -x "$deb" "$root"
for file in usr/bin/quorel-library \
    usr/share/applications/quorel-library.desktop \
    usr/share/icons/hicolor/scalable/apps/quorel-library.svg \
    usr/share/metainfo/org.quorel_library.QuorelLibrary.metainfo.xml \
    usr/share/doc/quorel-library/LICENSE \
    usr/share/quorel-library/resources/THIRD_PARTY_NOTICES.md \
    usr/share/quorel-library/resources/LICENSE \
    usr/share/quorel-library/resources/starter/starter-bibles.db \
    usr/share/quorel-library/resources/starter/quorel-library-user-guide.md \
    usr/share/quorel-library/resources/lexicon/strongs-greek.json \
    usr/share/quorel-library/resources/maps/basemap.json \
    usr/share/quorel-library/resources/study/creeds.json; do
    [ -s "$root/$file" ] || fail "the package lacks $file"
done
if readelf -d "$root/usr/bin/quorel-library" | grep -q 'R\(UN\)\?PATH'; then
    fail "the installed program carries a library search path"
fi
appstreamcli validate --no-net "$root/usr/share/metainfo/org.quorel_library.QuorelLibrary.metainfo.xml" >"$WORK/appstream.log" 2>&1 || {
    cat "$WORK/appstream.log" >&2
    fail "appstreamcli rejects the metainfo file"
}

# The unpacked program, started from outside the build tree, finds nothing but what the package holds.
data="$WORK/data"
log="$data/logs/quorel-library.log"
database="$data/database/quorel_library.db"
(cd "$WORK" && exec env QT_QPA_PLATFORM=offscreen QUOREL_LIBRARY_DATA_DIR="$data" "$root/usr/bin/quorel-library" \
    >"$WORK/program.out" 2>&1) &
program_pid=$!
shown=0
for _ in $(seq 1 1200); do
    if grep -q '"Main window shown"' "$log" 2>/dev/null; then
        shown=1
        break
    fi
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
if [ "$shown" -ne 1 ]; then
    cat "$WORK/program.out" "$log" >&2 2>/dev/null || true
    fail "the installed program did not show its window within two minutes"
fi

# The library started from the packaged starter database (the two Bibles), and the bundled user guide, the first
# of the starter documents the program imports in the background, arrives from the packaged starter folder.
verses=$(sqlite3 "$database" "SELECT COUNT(*) FROM bible_verses")
[ "$verses" = "68562" ] || fail "the new library holds $verses Bible verses, not the starter database's 68562"
guide=0
for _ in $(seq 1 1200); do
    count=$(sqlite3 "$database" "SELECT COUNT(*) FROM documents WHERE title = 'Quorel Library User Guide'" 2>/dev/null || echo 0)
    if [ "$count" = "1" ]; then
        guide=1
        break
    fi
    sleep 0.1
done
[ "$guide" -eq 1 ] || fail "the bundled user guide was not imported within two minutes"
if grep -q '"level": "CRITICAL"' "$log"; then
    cat "$log" >&2
    fail "the installed program logged a critical error"
fi
echo "package test: the unpacked program showed its window and found its resources"
