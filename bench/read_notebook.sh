#!/usr/bin/env bash
# Read benchmark: how long `tessely-cli dump` takes on a 200 MB notebook next to reading
# the same file with dd, and how much memory it needs next to the file's size.
#   bench/read_notebook.sh
# BUILD_DIR (default build-release, an optimised build apart from the everyday build/)
# and RUNS (default 5) may be set. The page cache cannot be dropped without privileges,
# so every command runs once to warm up and is then measured warm.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-release}"
runs="${RUNS:-5}"
notebook="$build/bench/big.tsl"

source "$root/scripts/deps.sh"
tessely_install_deps time

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSELY_TESTS=OFF >/dev/null
ninja -C "$build" tessely-cli make_big_notebook >/dev/null
mkdir -p "$build/bench"
if [ ! -f "$notebook" ]; then
    "$build/make_big_notebook" "$notebook"
fi

cli="$build/tessely-cli"
dd_cmd="dd if=$notebook of=/dev/null bs=256M status=none"
dump_cmd="$cli dump $notebook"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Median wall time of a command in seconds.
wall_time() {
    local cmd="$1" json
    if command -v hyperfine >/dev/null; then
        json="$(mktemp)"
        hyperfine --style none --warmup 1 --runs "$runs" --output null --export-json "$json" "$cmd" >/dev/null
        grep -o '"median": *[0-9.e+-]*' "$json" | head -1 | sed 's/.*: *//'
        rm -f "$json"
        return
    fi
    $cmd >/dev/null
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        $cmd >/dev/null
        end=$(date +%s%N)
        echo "$(( end - start ))" | awk '{ print $1 / 1e9 }'
    done | median
}

# Median peak resident memory of a command in kilobytes.
peak_rss() {
    local cmd="$1" out
    out="$(mktemp)"
    for _ in $(seq "$runs"); do
        /usr/bin/time -f '%M' -o "$out" $cmd >/dev/null
        cat "$out"
    done | median
    rm -f "$out"
}

"$cli" dump "$notebook" >/dev/null || { echo "read_notebook.sh: dump failed" >&2; exit 1; }
file_bytes=$(stat -c %s "$notebook")
dd_s=$(wall_time "$dd_cmd")
dump_s=$(wall_time "$dump_cmd")
rss_kb=$(peak_rss "$dump_cmd")

awk -v size="$file_bytes" -v dd="$dd_s" -v dump="$dump_s" -v rss="$rss_kb" -v runs="$runs" '
function mark(v, goal, aim) { return v <= aim ? "meets the aim" : (v <= goal ? "within the goal" : "MISSES the goal") }
BEGIN {
    mb = 1024 * 1024
    ratio = dump / dd; rssRatio = rss * 1024 / size
    printf "Reading %.1f MB (warm, median of %d runs)\n", size / mb, runs
    printf "  %-18s %10s   %s\n", "", "measured", "goal (aim)"
    printf "  %-18s %9.1fM\n", "file size", size / mb
    printf "  %-18s %9.3fs\n", "dd bs=256M", dd
    printf "  %-18s %9.3fs\n", "tessely-cli dump", dump
    printf "  %-18s %9.2fx   <= 2x (1.2x)  %s\n", "dump / dd", ratio, mark(ratio, 2, 1.2)
    printf "  %-18s %9.1fM\n", "peak RSS", rss / 1024
    printf "  %-18s %9.2fx   <= 2x (1.3x)  %s\n", "RSS / file size", rssRatio, mark(rssRatio, 2, 1.3)
}'
