#!/usr/bin/env bash
# Runs trassomer-cli over the sample and edge scenes with every command and the options
# that change what they answer, and keeps everything it says and writes in OUT: each
# run's stdout, stderr, exit code and files. Two captures of two builds compared with
# `diff -r` show whether a change of the code changed any answer, byte for byte.
#   tests/tools/capture_cli.sh CLI OUT
set -uo pipefail
cli=$(realpath "$1")
out=$2
# The scenes come from the tree the script stands in, or else the folder it is run from.
here=$(cd "$(dirname "$0")/../.." && pwd)
[ -d "$here/examples" ] || here=$PWD
rm -rf "$out"
mkdir -p "$out"

run() {  # run NAME ARGS...: one run of the CLI in a folder of its own
    local name=$1
    shift
    local dir="$out/$name"
    mkdir -p "$dir/reports"
    (cd "$dir" && "$cli" "$@" >stdout 2>stderr; echo $? >exit)
}

for scene in "$here"/examples/*.txt "$here"/tests/data/scenes/*.txt; do
    s=$(basename "$scene" .txt)
    measured=false
    # A scene with measurements allows inverse and least.
    if "$cli" --seed 1 "$scene" least >/dev/null 2>&1; then measured=true; fi
    if $measured; then routes="random inverse least smooth"; else routes="random smooth"; fi
    run "$s-evolution" --seed 7 --reports reports --csv route.csv --png chart.png --svg chart.svg \
        --save-scene saved.txt "$scene" $routes
    run "$s-evolution-axes" --seed 9 --png chart.png --png-axes --colour-map viridis "$scene" random
    run "$s-optimal" --method optimal --csv route.csv "$scene" ${routes#random }
    run "$s-optimal-clearance" --method optimal --clearance 0.25 "$scene" ${routes#random }
    run "$s-view" --seed 3 --png view.png --view -5,5,0,3 "$scene" random
    if $measured; then
        run "$s-limit" --method optimal --max-turn 10 --csv route.csv "$scene" least
        run "$s-limit-effort" --method optimal --max-turn 5 --effort 2 "$scene" least
        run "$s-path" --method optimal --measure path --csv route.csv "$scene" least
        run "$s-path-limit" --method optimal --measure path --max-turn 20 "$scene" least
        run "$s-refused-limit" --max-turn 10 "$scene" least
        run "$s-refused-path" --measure path "$scene" least
        run "$s-refused-clearance" --clearance 1 "$scene" least smooth
    fi
    run "$s-curve" --tradeoff-csv curve.csv --tradeoff-png curve.png --max-turn 7 "$scene" tradeoff \
        --turn-limits 2,10,45,180
    run "$s-curve-path" --measure path --clearance 0.1 --tradeoff-csv curve.csv "$scene" tradeoff \
        --turn-limits 5,30,180
    run "$s-curve-evolution-clearance" --method evolution --clearance 0.2 "$scene" tradeoff --turn-limits 20
done
run help --help
run bad-limit --max-turn 0 "$here/examples/small.txt" least
run bad-limits --turn-limits 1,,2 "$here/examples/small.txt" tradeoff
run bad-clearance --clearance -1 "$here/examples/small.txt" smooth
run bad-effort --effort 17 "$here/examples/small.txt" smooth
run bad-measure --measure walk "$here/examples/small.txt" smooth
run bad-command "$here/examples/small.txt" fly
run missing-scene "$here/examples/none.txt" random
