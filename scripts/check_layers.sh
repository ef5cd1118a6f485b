#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a folder at its own level or above it: a folder includes only
# folders below it, so the core never includes ui/ and no core folder includes one above it. One feature folder
# under ui/pages/ includes no other feature's files either.
set -euo pipefail
cd "$(dirname "$0")/.."

# The layers, lowest first; folders on one line sit side by side and include none of each other. "ui" is the
# files directly in src/ui (the window and the composition root), "main" is src/main.cpp. A folder under
# src/ui/pages/ is a feature of the pages layer.
LAYERS='
config
database
archive
importers
services
citations ai backup
app
ui/tasks ui/icons
ui/theme
ui/components
ui/shell
ui/dialogs
ui/pages
ui
main
'

mapfile -t files < <(git ls-files --cached --others --exclude-standard -- 'src/*.cpp' 'src/*.h')
# Every quoted include with a folder in its path, as file:line.
status=0
includes=$(grep -H -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/[^"]*"' -- "${files[@]}") || status=$?
if [ "$status" -gt 1 ]; then
    exit "$status"
fi
awk -v layers="$LAYERS" '
    BEGIN {
        lines = split(layers, line, "\n")
        rank_count = 0
        for (i = 1; i <= lines; ++i) {
            if (split(line[i], names, " ") == 0) {
                continue
            }
            ++rank_count
            for (n in names) {
                rank[names[n]] = rank_count
            }
        }
    }
    # The layer of a path below src/ (a file) or of an include path; sets `feature` for ui/pages/<feature>/.
    function layer_of(path, parts, count) {
        feature = ""
        count = split(path, parts, "/")
        if (count == 1) {
            return path == "main.cpp" ? "main" : "?"
        }
        if (parts[1] != "ui") {
            return parts[1]
        }
        if (count == 2) {
            return "ui"
        }
        if (parts[2] == "pages" && count > 3) {
            feature = parts[3]
        }
        return "ui/" parts[2]
    }
    {
        file = substr($0, 1, index($0, ":") - 1)
        included = $0
        sub(/^[^"]*"/, "", included)
        sub(/".*$/, "", included)
        from = layer_of(substr(file, 5))
        from_feature = feature
        to = layer_of(included)
        to_feature = feature
        if (!(from in rank)) {
            printf "%s: the folder %s has no place in the layers of scripts/check_layers.sh\n", file, from
            failed = 1
        } else if (!(to in rank)) {
            printf "%s includes \"%s\": the folder %s has no place in the layers of scripts/check_layers.sh\n",
                file, included, to
            failed = 1
        } else if (from == to) {
            if (from_feature != "" && to_feature != "" && from_feature != to_feature) {
                printf "%s includes \"%s\": one page feature includes another\n", file, included
                failed = 1
            }
        } else if (rank[to] >= rank[from]) {
            printf "%s includes \"%s\": %s is not below %s\n", file, included, to, from
            failed = 1
        }
        ++checked
    }
    END {
        if (failed) {
            print "layers: the includes above go sideways or upwards; move the shared piece below both" > "/dev/stderr"
            exit 1
        }
        printf "layers: %d includes go downwards\n", checked
    }' <<<"$includes"
