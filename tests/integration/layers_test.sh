#!/usr/bin/env bash
# The program's layers include only downward: common/ (the shared records and
# the GL include) needs nothing of ours; camera/, assets/ and gpu/ need only
# common/; scenes/ adds assets/; the driver may use everything. A header that
# reaches up (a loader taking a record from the scenes, the post chain taking
# one from the driver) fails here with the offending line.
set -euo pipefail
src=${1:?usage: layers_test.sh <src dir>}

allowed() {
    case "$1" in
    common) echo "common" ;;
    camera) echo "common camera" ;;
    assets) echo "common assets" ;;
    gpu) echo "common gpu" ;;
    scenes) echo "common assets scenes" ;;
    driver) echo "common camera assets gpu scenes driver" ;;
    *) echo "" ;;
    esac
}

status=0
for dir in "$src"/*/; do
    layer=$(basename "$dir")
    ok=$(allowed "$layer")
    if [ -z "$ok" ]; then
        echo "FAIL: $layer/ is not a known layer; say where it sits in $0" >&2
        status=1
        continue
    fi
    while IFS= read -r hit; do
        target=$(sed -E 's|.*#include "([^/"]+)/.*|\1|' <<<"$hit")
        case " $ok " in
        *" $target "*) ;;
        *) echo "FAIL: $layer/ includes $target/: $hit" >&2; status=1 ;;
        esac
    done < <(grep -Hn '#include "[^"]*/' "$dir"* || true)
done
exit $status
